// Key codes as the PC BIOS reports them: scan code in the high byte, character
// in the low byte (kbAltI == 0x1700). Control-key states for TEvent::keyDown.
#pragma once
#include "tv/ttypes.h"

enum : ushort {
    kbNoKey = 0x0000,
    kbEsc = 0x011B, kbBack = 0x0E08, kbTab = 0x0F09, kbShiftTab = 0x0F00,
    kbEnter = 0x1C0D, kbSpace = 0x3920, kbCtrlEnter = 0x1C0A,
    kbUp = 0x4800, kbDown = 0x5000, kbLeft = 0x4B00, kbRight = 0x4D00,
    kbHome = 0x4700, kbEnd = 0x4F00, kbPgUp = 0x4900, kbPgDn = 0x5100,
    kbIns = 0x5200, kbDel = 0x5300,
    kbCtrlLeft = 0x7300, kbCtrlRight = 0x7400, kbCtrlHome = 0x7700, kbCtrlEnd = 0x7500,
    kbCtrlPgUp = 0x8400, kbCtrlPgDn = 0x7600, kbCtrlIns = 0x0400, kbShiftIns = 0x0500,
    kbCtrlDel = 0x0600, kbShiftDel = 0x0700, kbCtrlBack = 0x0E7F,
    kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00,
    kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400,
    kbShiftF1 = 0x5400, kbShiftF5 = 0x5800, kbShiftF6 = 0x5900, kbShiftF10 = 0x5D00,
    kbCtrlF1 = 0x5E00, kbCtrlF5 = 0x6200, kbCtrlF6 = 0x6300, kbCtrlF10 = 0x6700,
    kbAltF1 = 0x6800, kbAltF3 = 0x6A00, kbAltF5 = 0x6C00, kbAltF10 = 0x7100,
    kbAltSpace = 0x0200,
    kbAltA = 0x1E00, kbAltB = 0x3000, kbAltC = 0x2E00, kbAltD = 0x2000, kbAltE = 0x1200,
    kbAltF = 0x2100, kbAltG = 0x2200, kbAltH = 0x2300, kbAltI = 0x1700, kbAltJ = 0x2400,
    kbAltK = 0x2500, kbAltL = 0x2600, kbAltM = 0x3200, kbAltN = 0x3100, kbAltO = 0x1800,
    kbAltP = 0x1900, kbAltQ = 0x1000, kbAltR = 0x1300, kbAltS = 0x1F00, kbAltT = 0x1400,
    kbAltU = 0x1600, kbAltV = 0x2F00, kbAltW = 0x1100, kbAltX = 0x2D00, kbAltY = 0x1500,
    kbAltZ = 0x2C00,
    kbAlt1 = 0x7800, kbAlt2 = 0x7900, kbAlt3 = 0x7A00, kbAlt4 = 0x7B00, kbAlt5 = 0x7C00,
    kbAlt6 = 0x7D00, kbAlt7 = 0x7E00, kbAlt8 = 0x7F00, kbAlt9 = 0x8000, kbAlt0 = 0x8100,
    kbAltMinus = 0x8200, kbAltEqual = 0x8300,
    kbCtrlA = 0x1E01, kbCtrlC = 0x2E03, kbCtrlD = 0x2004, kbCtrlE = 0x1205,
    kbCtrlF = 0x2106, kbCtrlG = 0x2207, kbCtrlH = 0x2308, kbCtrlS = 0x1F13,
    kbCtrlV = 0x2F16, kbCtrlX = 0x2D18, kbCtrlY = 0x1519,
};

// Control-key state bits (TEvent::keyDown.controlKeyState).
enum : ushort {
    kbRightShift = 0x0001, kbLeftShift = 0x0002, kbShift = 0x0003,
    kbCtrlShift = 0x0004, kbAltShift = 0x0008,
};

// The character of an Alt key (kbAltX -> 'X'); 0 for anything else.
char getAltChar(ushort keyCode);
// The Alt key of a letter or digit ('x' -> kbAltX); 0 for anything else.
ushort getAltCode(char c);
// The key code of a plain character as the BIOS gives it (scan code included for
// letters, digits and the common punctuation), so a typed 'a' equals 0x1E61.
ushort keyCodeOfChar(uchar c);
// WordStar's control keys as the views that move a cursor read them: Ctrl-S/D/E/X
// are Left/Right/Up/Down, Ctrl-A/F Home/End, Ctrl-R/C PgUp/PgDn, Ctrl-G Del,
// Ctrl-V Ins. Any other key comes back unchanged.
ushort ctrlToArrow(ushort keyCode);

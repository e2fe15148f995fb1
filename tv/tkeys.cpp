// Key code helpers over the PC BIOS scan codes of a US keyboard.
#include "tv/tkeys.h"

#include <cctype>

namespace {

// Scan codes of the letters 'A'..'Z'.
const uchar letterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

struct PunctScan {
    char plain;
    char shifted;
    uchar scan;
};

// Digits and punctuation with the key they sit on.
const PunctScan punctScan[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06}, {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09},
    {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C}, {'=', '+', 0x0D},
    {'[', '{', 0x1A}, {']', '}', 0x1B}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35},
};

}  // namespace

char getAltChar(ushort keyCode)
{
    if ((keyCode & 0xFF) != 0)
        return 0;
    uchar scan = static_cast<uchar>(keyCode >> 8);
    if (keyCode == kbAltSpace)
        return '\xF0';  // the system menu's sign
    for (int i = 0; i < 26; ++i)
        if (letterScan[i] == scan)
            return static_cast<char>('A' + i);
    if (scan >= 0x78 && scan <= 0x80)
        return static_cast<char>('1' + (scan - 0x78));
    if (scan == 0x81)
        return '0';
    if (scan == 0x82)
        return '-';
    if (scan == 0x83)
        return '=';
    return 0;
}

ushort getAltCode(char c)
{
    if (c == 0)
        return 0;
    if (c == '\xF0' || c == ' ')
        return kbAltSpace;
    int u = std::toupper(static_cast<unsigned char>(c));
    if (u >= 'A' && u <= 'Z')
        return static_cast<ushort>(letterScan[u - 'A'] << 8);
    if (c >= '1' && c <= '9')
        return static_cast<ushort>((0x78 + (c - '1')) << 8);
    if (c == '0')
        return kbAlt0;
    if (c == '-')
        return kbAltMinus;
    if (c == '=')
        return kbAltEqual;
    return 0;
}

ushort keyCodeOfChar(uchar c)
{
    switch (c) {
    case 0x08: return kbBack;
    case 0x09: return kbTab;
    case 0x0A: return kbCtrlEnter;
    case 0x0D: return kbEnter;
    case 0x1B: return kbEsc;
    case ' ': return kbSpace;
    default: break;
    }
    if (c >= 'a' && c <= 'z')
        return static_cast<ushort>(letterScan[c - 'a'] << 8 | c);
    if (c >= 'A' && c <= 'Z')
        return static_cast<ushort>(letterScan[c - 'A'] << 8 | c);
    if (c >= 1 && c <= 26)  // Ctrl + letter
        return static_cast<ushort>(letterScan[c - 1] << 8 | c);
    for (const PunctScan& p : punctScan)
        if (static_cast<uchar>(p.plain) == c || static_cast<uchar>(p.shifted) == c)
            return static_cast<ushort>(p.scan << 8 | c);
    return c;  // no key of its own (code page 437 letters, graphics)
}

ushort ctrlToArrow(ushort keyCode)
{
    // Only the character byte counts: terminals disagree about the scan code.
    switch (keyCode & 0xFF) {
    case 0x13: return kbLeft;   // Ctrl-S
    case 0x04: return kbRight;  // Ctrl-D
    case 0x05: return kbUp;     // Ctrl-E
    case 0x18: return kbDown;   // Ctrl-X
    case 0x01: return kbHome;   // Ctrl-A
    case 0x06: return kbEnd;    // Ctrl-F
    case 0x12: return kbPgUp;   // Ctrl-R
    case 0x03: return kbPgDn;   // Ctrl-C
    case 0x07: return kbDel;    // Ctrl-G
    case 0x16: return kbIns;    // Ctrl-V
    default: return keyCode;
    }
}

// Turbo Vision's standard commands, view states, options, grow and drag modes,
// help contexts, window and button flags.
#pragma once
#include "tv/ttypes.h"

// Standard commands. 0..255 can be disabled; everything above is always enabled.
enum : ushort {
    cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4, cmZoom = 5,
    cmResize = 6, cmNext = 7, cmPrev = 8, cmHelp = 9,
    cmOK = 10, cmCancel = 11, cmYes = 12, cmNo = 13, cmDefault = 14,
    cmCut = 20, cmCopy = 21, cmPaste = 22, cmUndo = 23, cmClear = 24,
    cmTile = 25, cmCascade = 26,
    // Broadcasts
    cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52,
    cmScrollBarChanged = 53, cmScrollBarClicked = 54, cmSelectWindowNum = 55,
    cmListItemSelected = 56,
    cmRecordHistory = 60,
    cmGrabDefault = 61, cmReleaseDefault = 62,
    // Our layer's own. cmCharNotInCodePage (evCommand, from the backend): a
    // character was typed that code page 437 lacks; infoLong holds its
    // Unicode code point. cmNotTaken (broadcast by the application): a key or
    // command that no view took, at the end of its way; infoPtr points to the
    // event. Together they let a status line say why a keystroke did nothing.
    cmCharNotInCodePage = 70, cmNotTaken = 71,
};

// View state flags (TView::state).
enum : ushort {
    sfVisible = 0x001, sfCursorVis = 0x002, sfCursorIns = 0x004, sfShadow = 0x008,
    sfActive = 0x010, sfSelected = 0x020, sfFocused = 0x040, sfDragging = 0x080,
    sfDisabled = 0x100, sfModal = 0x200, sfDefault = 0x400, sfExposed = 0x800,
};

// View option flags (TView::options).
enum : ushort {
    ofSelectable = 0x001, ofTopSelect = 0x002, ofFirstClick = 0x004, ofFramed = 0x008,
    ofPreProcess = 0x010, ofPostProcess = 0x020, ofBuffered = 0x040, ofTileable = 0x080,
    ofCenterX = 0x100, ofCenterY = 0x200, ofCentered = 0x300, ofValidate = 0x400,
};

// Grow modes (TView::growMode).
enum : uchar {
    gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08,
    gfGrowAll = 0x0F, gfGrowRel = 0x10,
};

// Drag modes (TView::dragMode).
enum : uchar {
    dmDragMove = 0x01, dmDragGrow = 0x02,
    dmLimitLoX = 0x10, dmLimitLoY = 0x20, dmLimitHiX = 0x40, dmLimitHiY = 0x80,
    dmLimitAll = 0xF0,
};

// Help contexts.
enum : ushort { hcNoContext = 0, hcDragging = 1 };

// Selection modes for TGroup::selectNext / TView::select internals.
enum selectMode { normalSelect, enterSelect, leaveSelect };
// Phases of TGroup's event delivery (TGroup::phase).
enum phaseType { phFocused, phPreProcess, phPostProcess };

// Window flags (TWindow::flags) and the "no number" window number.
enum : uchar { wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08 };
enum : short { wnNoNumber = 0 };

// Window palettes.
enum : short { wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2 };

// Button flags (TButton).
enum : uchar { bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04, bfGrabFocus = 0x08 };

// Application palettes.
enum : short { apColor = 0, apBlackWhite = 1, apMonochrome = 2 };

// Largest line a view draws in one writeLine.
inline constexpr int maxViewWidth = 256;

// TPalette: a byte string mapping a view's colour indices to its owner's (1-based).
// An empty palette passes indices through unchanged.
#pragma once
#include <string>
#include "tv/ttypes.h"

class TPalette {
public:
    TPalette() = default;
    TPalette(const char* d, int len) : data_(d, static_cast<std::size_t>(len)) {}
    int size() const { return static_cast<int>(data_.size()); }
    // Entry i, 1-based as in Turbo Vision.
    uchar operator[](int i) const { return static_cast<uchar>(data_[static_cast<std::size_t>(i - 1)]); }

private:
    std::string data_;
};

// The application's colour palette (apColor): PC attributes by index.
//   1        desktop background
//   2..7     menus and status line: normal, disabled, shortcut, selected,
//            selected disabled, selected shortcut
//   8..15    blue window, 16..23 cyan window, 24..31 gray window: frame passive,
//            frame active, frame icons, scroll bar page, scroll bar controls,
//            scroller normal, scroller selected, reserved
//   32..63   gray dialog (see cpDialog for what each entry colours)
#define cpAppColor \
    "\x71\x70\x78\x74\x20\x28\x24\x17\x1F\x1A\x31\x31\x1E\x71\x1F" \
    "\x37\x3F\x3A\x13\x13\x3E\x21\x3F\x70\x7F\x7A\x13\x13\x70\x7F\x7E" \
    "\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30" \
    "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x38\x00"

// Windows: their eight entries, into the application palette.
#define cpBlueWindow "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
#define cpCyanWindow "\x10\x11\x12\x13\x14\x15\x16\x17"
#define cpGrayWindow "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"

// Dialogs: 32 entries, into the application palette (32..63).
//   1 frame passive   2 frame active     3 frame icons     4 scroll bar page
//   5 scroll bar ctl  6 static text      7 label normal    8 label selected
//   9 label shortcut 10 button normal   11 button default 12 button selected
//  13 button disabled 14 button shortcut 15 button shadow 16 cluster normal
//  17 cluster selected 18 cluster shortcut 19 input normal 20 input selected
//  21 input arrows   22 history arrow   23 history sides  24 history bar page
//  25 history bar ctl 26 list normal    27 list focused   28 list selected
//  29 list divider   30 info pane       31 cluster disabled 32 reserved
#define cpDialog \
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F" \
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F"
#define cpGrayDialog cpDialog

// Views, into their owner's palette (a window's or a dialog's).
#define cpBackground "\x01"                          // into the application
#define cpFrame "\x01\x01\x02\x02\x03"               // passive frame/title, active frame/title, icons
#define cpButton "\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F"  // normal, default, selected, disabled, 3 shortcuts, shadow
#define cpStaticText "\x06"
#define cpLabel "\x07\x08\x09\x09"                   // normal, selected, shortcut normal, shortcut selected
#define cpInputLine "\x13\x13\x14\x15"               // passive, active, selected, arrows
#define cpCluster "\x10\x11\x12\x12\x1F"             // normal, selected, shortcut, selected shortcut, disabled
#define cpListViewer "\x1A\x1A\x1B\x1C\x1D"          // active, inactive, focused, selected, divider
#define cpScrollBar "\x04\x05\x05"                   // page, arrows, indicator
#define cpHistory "\x16\x11"                         // arrow, sides
#define cpHistoryViewer "\x06\x06\x07\x06\x06"
#define cpHistoryWindow "\x13\x13\x15\x18\x17\x13\x14"

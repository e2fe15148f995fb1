// The parts of the application shell that rdsctl and psctl build alike: the
// status line, the desktop, and the way a permanent window joins the
// desktop. Each program keeps its own menu tree and hint table.
#pragma once
#include <span>

#include "tv/tobjects.h"
#include "views/hintstatusline.h"

class TDeskTop;
class TStatusLine;
class TWindow;

// The status line on the screen's last row, with the program's hints: an
// item without text for F10 (cmMenu; it works without being drawn) and
// "~Alt-X~ Exit". The table must outlive the line (a static array).
TStatusLine* shellStatusLine(TRect r, std::span<const StatusHint> hints);

// The desktop between the menu bar and the status line.
TDeskTop* shellDeskTop(TRect r);

// A permanent window: its help context set, no close icon (it ignores
// cmClose), inserted into the application's desktop, where it stays for the
// whole run. Returns the window.
TWindow* addWindow(TWindow* w, ushort helpCtx);

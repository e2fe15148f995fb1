// HintStatusLine: the status line that shows a one-line hint for the help
// context in focus. Each program hands it its own table; a help context
// that the table does not name shows no hint.
//
// While the coder's line is silent because its device cannot be had, the
// reason takes the hint's place ("COM1: open /dev/ttyUSB0: No such file or
// directory"), whatever window or control has the focus: it is the one thing
// the operator must know then. Only an open menu keeps its items' hints,
// for as long as the operator reads them. The line looks again at the start and the failure of every poll
// cycle (cmCommState, cmCommError), so the reason comes and goes within a
// cycle of the device's. Where the text is wider than the room after the
// items, its start is cut rather than its end, which holds the reason.
#pragma once
#include <span>
#include <string>

#include "tv/tstatusline.h"

struct StatusHint {
    ushort helpCtx;
    const char* text;
};

class HintStatusLine : public TStatusLine {
public:
    // The table is not copied: it must outlive the line (a static array).
    HintStatusLine(const TRect& bounds, TStatusDef& defs, std::span<const StatusHint> hints);
    ~HintStatusLine() override = default;
    const char* hint(ushort aHelpCtx) override;
    void handleEvent(TEvent& event) override;

private:
    int hintRoom() const;

    std::span<const StatusHint> hints_;
    std::string lineProblem_;  // why the coder's line is silent; "" while it is in use
    std::string shown_;        // lineProblem_ as it fits
};

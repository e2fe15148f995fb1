// HintStatusLine: the status line that shows a one-line hint for the help
// context in focus. Each program hands it its own table; a help context
// that the table does not name shows no hint.
//
// While the coder's line is silent because its device cannot be had, the
// reason takes the hint's place ("COM1: open /dev/ttyUSB0: No such file or
// directory"), whatever window or control has the focus: it is the one thing
// the operator must know then. Only an open menu keeps its items' hints,
// for as long as the operator reads them. The line looks again at the start
// and the failure of every poll cycle (cmCommState, for which it listens,
// and cmCommError), so the reason comes and goes within a cycle of the
// device's. Where the text is wider than the room after the items, its start
// is cut rather than its end, which holds the reason.
//
// Above both stands a message (views/statusnotes.h: a refused value or key,
// a character the code page lacks), for its few seconds, menu or not. Below
// them, a live hint of the focused view comes before the table's.
//
// While the coder does not answer (cmCommHealth), "No answer from the coder"
// stands at the right end of the line, in the hot-key colour, whatever else
// the line shows: from every window and with a menu open the operator sees
// that the link is down; only a port that cannot be had, whose reason is
// shown, needs no such mark.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "tv/tstatusline.h"
#include "views/commcyclelistener.h"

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
    void draw() override;

    static constexpr const char* silentText = " No answer from the coder ";

private:
    int hintRoom() const;
    bool showsSilence() const;
    std::string liveHint() const;

    std::span<const StatusHint> hints_;
    std::string lineProblem_;  // why the coder's line is silent; "" while it is in use
    std::string message_;      // a message, shown until messageEnd_
    std::int32_t messageEnd_ = 0;
    std::string shown_;        // the text hint() returned last, when not the table's
    CommCycleListener cycles_{this};
};

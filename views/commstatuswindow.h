// CommStatusWindow: the health of the link to the coder, in both programs.
//
// No controls of its own: it listens to the communication task's broadcasts
// (cmCommReply, cmCommExtReply, cmCommError from link/commnotice.h) and to
// the start of every cycle (cmCommState, views/commcyclelistener.h), and
// keeps three lines up to date: the counters, the
// current link status and the last error text. It never clears those
// broadcasts, since every other window receives them too.
//
// The dialog sits at (x, 0)-(x + 50, 5) of the desktop: x 5 in rdsctl (the
// default), 1 in psctl. Its subviews belong to it; the pointers below are not
// owned.
#pragma once
#include <cstdint>

#include "tv/tdialog.h"
#include "views/commcyclelistener.h"
#include "views/textoutview.h"

// The counters line: "req:<n> items OK:<n>", then " errors:<n>" once there
// has been an error. 46 columns; a longer line is cut (TextOutView).
class CommCounterView : public TextOutView {
public:
    CommCounterView(short x, short y);
    ~CommCounterView() override;

    // Write the counters line and update it.
    void showCounters();

    std::uint32_t requests = 0;   // poll cycles
    std::uint32_t itemsOk = 0;    // reply items received intact
    std::uint32_t errors = 0;     // link and format errors
};

class CommStatusWindow : public TDialog {
public:
    static constexpr short rdsctlX = 5;
    static constexpr short psctlX = 1;

    explicit CommStatusWindow(short x = rdsctlX);
    ~CommStatusWindow() override;

    void handleEvent(TEvent& event) override;

    CommCounterView* counters;
    TextOutView* currentStatus;
    TextOutView* lastError;
    // 1 while "*** Communication OK ***" stands since the last error: it is
    // written when a cycle has completed since then (cmCommState with link
    // state 1), once.
    std::uint16_t okShown = 0;

private:
    CommCycleListener cycles_{this};
};

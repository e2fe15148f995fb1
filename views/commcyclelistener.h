// CommCycleListener: a view that hears the start of every poll cycle.
//
// The communication task starts each poll cycle (about 26 a second) with
// cmCommState. Walking every view of every window with it cost more than the
// cycle's own work, for the few views that act on it: the Communication
// status window counts the cycles, the status line lets its messages expire
// and looks again at the port's problem, the RDS status window sends the
// operator's changes (and lets a programme type settle) on any message. So
// the link's cmCommState goes to the views that listen here, and not through
// the application's tree; every other broadcast of the link (replies,
// errors, health) still reaches every view, as any broadcast does.
//
// A view listens through a CommCycleListener member built with it: from
// then until the member is destroyed with the view. It hears cmCommState as
// the application's broadcast would bring it (evBroadcast, the notice as
// info, never cleared), in the order the views began to listen, and only
// while it is in the application's tree (its owners end at the application)
// and its event mask takes broadcasts. The pointer is not owned.
#pragma once

class TView;

class CommCycleListener {
public:
    explicit CommCycleListener(TView* view);
    ~CommCycleListener();
    CommCycleListener(const CommCycleListener&) = delete;
    CommCycleListener& operator=(const CommCycleListener&) = delete;

    // A cycle starts: cmCommState with info (the link's CommNotice) to every
    // listening view. A view may start or stop listening meanwhile: one that
    // stops hears nothing more, one that starts hears the next cycle.
    static void cycleStarts(void* info);

private:
    TView* view_;
};

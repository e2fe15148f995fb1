// Q47SimSignals: what q47sim does on a signal. SIGTERM, SIGINT and SIGHUP end
// it (the server loop returns and everything is closed as at a normal end);
// SIGUSR1 pulls the cable or plugs it back in (silence); SIGUSR2 switches
// the --fault faults off or on. SIGPIPE and SIGXFSZ are ignored: a write to a
// reader gone, or one beyond a file-size limit, fails at the write and the
// output that made it says so; the coder goes on.
//
// The handlers only count; the five signals stay blocked except while the
// server sleeps in ppoll with waitMask(), so none is lost between the
// server's checks and its sleep. A failed sigaction leaves the default.
#pragma once
#include <csignal>

class Q47SimSignals {
public:
    // Puts in the handlers and blocks the signals; once, before the server runs.
    static void install();
    // The mask to sleep with: the current one without the five signals.
    static sigset_t waitMask();
    // SIGTERM, SIGINT or SIGHUP came.
    static bool stopRequested();
    // One SIGUSR1, or one SIGUSR2, not yet acted on: true once per signal.
    static bool takeSilenceToggle();
    static bool takeFaultToggle();
};

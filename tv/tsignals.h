// TSignals: the signals that end the program end it the way Alt-X does.
//
// SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGUSR1 and SIGUSR2 (the ones
// whose default action would kill us with the terminal raw and the serial
// line unrestored) get a handler that only sets a flag. They stay blocked
// except while the backend sleeps: it passes waitMask() to ppoll/pselect, so a
// signal can only arrive between two frames, never in the middle of drawing
// one. When the flag is set, TProgram::getEvent ends every modal view (each
// execView returns cmCancel) and then hands cmQuit to the application's run;
// the application object is destroyed as usual, the backend's destructor
// restores the terminal and exit() the serial line.
//
// SIGPIPE is ignored: a write to a pipe or socket whose reader has gone
// fails with EPIPE at the write, and the writer deals with it there.
//
// install() is called by TProgram's constructor before the backend is made;
// a second call does nothing. Failures of sigaction leave the default action.
#pragma once
#include <csignal>
#include <span>

class TSignals {
public:
    static void install();
    // The signal mask to sleep with: the current mask without the termination signals.
    static const sigset_t* waitMask();
    // A termination signal has arrived.
    static bool pending();
    // Forget an arrived signal (tests; a program never needs it).
    static void clear();
    // The handler, callable from tests to simulate a signal.
    static void raise(int sig);
    // The signals that end the program in order.
    static std::span<const int> termination();
};

// TSignals: SIGTERM, SIGHUP and SIGINT end the program the way Alt-X does.
//
// The handler only sets a flag. The three signals stay blocked except while
// the backend sleeps: it passes waitMask() to ppoll/pselect, so a signal can
// only arrive between two frames, never in the middle of drawing one. When the
// flag is set, TProgram::getEvent ends every modal view (each execView returns
// cmCancel) and then hands cmQuit to the application's run; the application
// object is destroyed as usual and the backend's destructor restores the
// terminal.
//
// install() is called by TProgram's constructor before the backend is made;
// a second call does nothing. Failures of sigaction leave the default action.
#pragma once
#include <csignal>

class TSignals {
public:
    static void install();
    // The signal mask to sleep with: the current mask without the three signals.
    static const sigset_t* waitMask();
    // A termination signal has arrived.
    static bool pending();
    // Forget an arrived signal (tests; a program never needs it).
    static void clear();
    // The handler, callable from tests to simulate a signal.
    static void raise(int sig);
};

// TTerminalJobControl: the terminal's suspend key (Ctrl-Z), SIGTSTP and
// SIGCONT for the terminal backend.
//
// The handlers only note the signal. Like the termination signals they are
// blocked except while the backend sleeps, and the backend's wait does the
// work: it gives the terminal back, calls stopUntilContinued, and takes the
// terminal again. Ours only where a signal has its default action: a program
// started with SIGTSTP ignored keeps ignoring it, and its suspend key stays off.
//
// One terminal at a time; all state is static because signal handlers need
// it. A failed sigaction leaves that signal's action as it was.
#pragma once

class TTerminalJobControl {
public:
    // Puts in the handlers, before curses does its own (newterm).
    static void install();
    // Puts back what was there before.
    static void remove();
    // With our SIGTSTP handler in, the terminal's suspend key stops us as it
    // stops any other program; interrupt and quit stay plain keys (Ctrl-C is
    // Page Down). Call after curses set raw mode: it becomes curses's program
    // mode, what curses puts back after a suspend.
    static void enableSuspendKey();

    // A stop was asked for (the suspend key, kill -TSTP) and not yet carried out.
    static bool stopAsked();
    // The process was continued after a stop we did not ask for (SIGSTOP);
    // true once per SIGCONT.
    static bool takeContinued();
    // Stops the process as SIGTSTP's default action does, until SIGCONT. Where
    // job control does not apply (an orphaned process group, which no shell
    // could continue) the kernel drops the stop and we go on at once. A
    // termination signal that comes while we are stopped is let in, so that
    // it is seen first thing after the SIGCONT that comes with it.
    static void stopUntilContinued();
};

// TTerminalGiveBack: the terminal handed back as it was found on every way
// out that the backend's destructor does not see: a crash signal (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT), a termination signal nobody handles, and
// exit() with the backend still alive.
//
// The crash path may use nothing but tcsetattr and write: the termios found
// before curses changed anything, and the bytes that undo curses's output
// modes (mouse modes off, attributes, cursor, main screen), are kept ahead
// of time. After giving the terminal back, a handler hands the signal on to
// whoever had it before (the default action, or a sanitizer's report).
// Whoever installs a termination handler of their own, before or after us,
// takes precedence. exit() gets the terminal back through curses (endwin).
//
// One terminal at a time; all state is static because signal handlers need
// it. Failures of tcgetattr or sigaction leave that way out as it was.
#pragma once

class TTerminalGiveBack {
public:
    // Before curses touches the terminal: keeps its termios and puts in the
    // handlers. Before newterm, which otherwise puts in SIGINT/SIGTERM/SIGTSTP
    // handlers of its own that leave the mouse modes on.
    static void install();
    // Once curses has set the terminal up: keeps the bytes that undo it,
    // makes sure exit() gives it back, and marks the terminal as ours.
    static void arm();
    // Whether the terminal is ours to give back: cleared while someone else
    // has it (a suspend) and once it has been given back.
    static void setTaken(bool taken);
    // Puts back the handlers found, unless someone replaced ours since.
    static void remove();
};

// TTerminalSignalSlot: one signal's handler of the terminal backend and the
// action it replaced, kept so that the action can be put back. Plain
// memory: a signal handler may read previous to hand its signal on.
#pragma once
#include <csignal>

struct TTerminalSignalSlot {
    struct sigaction previous{};
    bool installed = false;

    // Whether sig has its default action (no handler, not ignored).
    static bool isDefault(int sig);
    // Puts in handler with flags and an empty mask; a failed sigaction
    // changes nothing and leaves installed false.
    void install(int sig, void (*handler)(int), int flags);
    // Puts back the action replaced, if ours went in. With ours set: only
    // while that handler is still the one in place, so that a handler
    // someone installed after us stays.
    void restore(int sig, void (*ours)(int) = nullptr);
};

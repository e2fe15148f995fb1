// What the terminal backend sends to the terminal outside curses: the xterm
// mouse modes it turns on (button events with motion, SGR encoding) and
// must turn off on every way out, and the write that carries them.
#pragma once
#include <cstddef>

inline constexpr char terminalMouseOn[] = "\033[?1002h\033[?1006h";
inline constexpr char terminalMouseOff[] = "\033[?1002l\033[?1006l";

// Writes n bytes to standard output, going on after EINTR and after a
// partial write. An error drops the rest silently: there is nobody left to
// tell. Async-signal-safe, so the crash path may use it.
void writeToTerminal(const char* p, std::size_t n);

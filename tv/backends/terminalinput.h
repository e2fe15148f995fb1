// TTerminalInput: the curses input of the terminal backend. Binds the keys
// terminfo may lack (xterm's modified cursor and function keys, both forms
// of the editing keys, the SGR mouse prefix), then turns what wget_wch gives
// into events: BIOS key codes, Alt combinations (ESC plus a character in one
// burst), SGR mouse reports with auto-repeat, and cmCharNotInCodePage for
// typed text that CP437 cannot hold.
//
// Used by TTerminalBackend between newterm and endwin. Input curses cannot
// decode is dropped (an unknown escape sequence is swallowed rather than
// typed into an input line).
#pragma once
#include <cstdint>
#include <deque>
#include <unordered_map>
#include "tv/backends/terminalkeys.h"
#include "tv/tevent.h"

class TTerminalInput {
public:
    // After newterm and keypad(): our key bindings.
    void setUpKeys();
    // The next event: one already decoded, else what curses holds (asked
    // only while input may be pending), else a mouse auto-repeat that is due.
    bool next(TEvent& event);
    bool hasQueued() const { return !queue_.empty(); }
    // ppoll found the terminal readable, or a signal came (curses's
    // KEY_RESIZE): curses is worth asking again.
    void mayBePending() { inputPending_ = true; }
    // A resize came in since the last call: what the terminal shows now is
    // anyone's guess.
    bool takeResized();
    // When the next evMouseAuto is due (ms on the monotonic clock); -1: none.
    std::int64_t nextAutoMs() const { return mouse_.nextAutoMs(); }

private:
    void readInput();
    void decode(int rc, char32_t ch, ushort extraState = 0);
    void decodeEscape();
    void pushKey(TTermKey key, ushort extraState = 0);

    std::deque<TEvent> queue_;
    std::unordered_map<int, TTermKey> keyMap_;  // curses key code -> BIOS key
    TSgrMouse mouse_;
    // curses may hold input that ppoll cannot see (the rest of a burst it
    // read, e.g. the 'x' of Alt-x): read until it says ERR, and after that
    // only when ppoll found the terminal readable or a signal came.
    bool inputPending_ = true;
    bool resized_ = false;
};

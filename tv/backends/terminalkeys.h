// What terminal input means to the UI, without curses: typed characters,
// control characters, Alt combinations and function keys as BIOS key codes,
// and the xterm SGR mouse reports (ESC [ < b ; x ; y M|m) as mouse events with
// the PC mouse driver's double clicks and auto-repeat. The terminal backend
// feeds these; tests drive them directly.
#pragma once
#include <cstdint>
#include "tv/tevent.h"
#include "tv/tkeys.h"

// A key as the BIOS reports it, plus the shift state. keyCode kbNoKey: nothing
// to report (an unmappable character).
struct TTermKey {
    ushort keyCode = kbNoKey;
    ushort controlKeyState = 0;
};

// Function key n as curses numbers them (KEY_F(n)): 1-12 plain, 13-24 Shift,
// 25-36 Ctrl, 37-48 Ctrl+Shift (reported as Ctrl), 49-60 Alt, 61-63 Alt+Shift
// (reported as Alt). Anything else: kbNoKey.
TTermKey functionKey(int n);

// A character read from the terminal without Alt: control characters become
// their keys (Enter for 10 and 13, Backspace for 8 and 127, Tab, Esc, Ctrl-A..Z
// with the letter's scan code), text becomes its CP437 byte with the BIOS scan
// code. A character CP437 lacks gives kbNoKey.
TTermKey typedCharKey(char32_t ch);

// A character that came right after an ESC, i.e. with Alt held: Alt-letters,
// Alt-digits, Alt-Space, Alt-Minus, Alt-Equal and Alt-Backspace have BIOS
// codes; any other character is reported as itself with kbAltShift set.
TTermKey altCharKey(char32_t ch);

// Decoder of SGR mouse reports and keeper of the button state. The caller
// recognises the prefix "ESC [ <" (curses does, through define_key), calls
// begin(), then feeds each following character. Times are milliseconds on a
// monotonic clock, passed in so tests need no clock.
class TSgrMouse {
public:
    // Two presses of a button this close together at one place make a double
    // click; a held button repeats evMouseAuto after the first delay, then at
    // the PC's tick rate (8 and 1 ticks of 55 ms).
    static constexpr std::int64_t doubleClickMs = 440;
    static constexpr std::int64_t repeatDelayMs = 440;
    static constexpr std::int64_t autoRepeatMs = 55;

    enum class Step {
        More,     // the report is not complete yet
        Event,    // complete; out holds a mouse event
        NoEvent,  // complete but of no interest (wheel, middle button, motion without buttons)
        Bad,      // not a report after all: the character is ordinary input, the decoder is reset
    };

    void begin();
    bool parsing() const { return state_ != State::Idle; }
    Step feed(char32_t c, std::int64_t nowMs, TEvent& out);

    // An evMouseAuto when a button has been held long enough; false otherwise.
    bool autoRepeat(std::int64_t nowMs, TEvent& out);
    // When the next evMouseAuto is due; -1 while no button is held.
    std::int64_t nextAutoMs() const;

    uchar buttons() const { return buttons_; }
    TPoint where() const { return where_; }

private:
    enum class State { Idle, Button, X, Y };
    Step finish(bool release, std::int64_t nowMs, TEvent& out);

    State state_ = State::Idle;
    int field_[3] = {0, 0, 0};
    bool digits_ = false;

    uchar buttons_ = 0;
    TPoint where_;
    std::int64_t autoFromMs_ = 0;
    std::int64_t autoDelayMs_ = 0;
    uchar lastDownButtons_ = 0;
    TPoint lastDownWhere_;
    std::int64_t lastDownMs_ = -1;
};

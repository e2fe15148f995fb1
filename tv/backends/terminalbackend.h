// TTerminalBackend: the UI on a real terminal through ncursesw. Owns the
// terminal from construction to destruction: raw input, no echo, the keypad,
// SGR mouse reports (xterm modes 1002 and 1006), colours. Cells go out as
// their CP437 glyphs in Unicode on UTF-8 terminals, as VT100 line drawing and
// ASCII elsewhere. Keys arrive as BIOS key codes, typed text as CP437 bytes.
//
// Failure: a terminal curses cannot drive (unknown TERM) or one without cursor
// addressing (TERM=dumb) ends the program with a message and exit status 1,
// since there is nothing to show the UI on. The terminal is given back by the
// destructor, by exit() and, as far as a signal handler can (termios, mouse
// modes, cursor, main screen), by a crash signal.
//
// Job control: the terminal's suspend key (Ctrl-Z) and SIGTSTP give the
// terminal back as at exit and stop the process; SIGCONT takes it again and
// the next flush redraws it whole, at its new size. One instance at a time.
//
// The pieces: TTerminalScreen (the output), TTerminalInput (the input),
// TTerminalGiveBack (the terminal handed back on a crash or exit()),
// TTerminalJobControl (the suspend key, SIGTSTP and SIGCONT). This class
// takes the terminal, sleeps between passes of the event loop, and gives the
// terminal back and takes it again around a suspend.
#pragma once
#include <csignal>
#include <cstdint>
#include "tv/backends/terminalinput.h"
#include "tv/backends/terminalscreen.h"
#include "tv/tbackend.h"

class TTerminalBackend : public TBackend {
public:
    TTerminalBackend();
    ~TTerminalBackend() override;
    TTerminalBackend(const TTerminalBackend&) = delete;
    TTerminalBackend& operator=(const TTerminalBackend&) = delete;

    // COLS x LINES, at least 1 x 1; follows a resize once curses has seen it.
    TPoint size() override;
    // Draws the cells drawn since the last flush that differ from what the
    // terminal shows, then one refresh; with nothing drawn, only a cursor
    // change. A frame of another size than the terminal is clipped. What
    // changed without input (no event was taken since the last flush) goes
    // out at most every minFlushGapMs, at the first pass after the gap;
    // wait() wakes for a refresh so held at the latest half a gap later.
    static constexpr std::int64_t minFlushGapMs = TTerminalScreen::minFlushGapMs;
    using TBackend::flush;
    void flush(const TScreenCell* cells, TPoint size, TPoint cursor, bool cursorVisible,
               const TDrawnRows& drawn) override;
    // Drains curses's input: keys, Alt combinations, mouse reports; evMouseAuto
    // while a button is held. Asks curses only while input may be pending.
    bool getEvent(TEvent& event) override;
    // ppoll on the terminal and wait's descriptors; the termination signals, SIGWINCH,
    // SIGTSTP and SIGCONT are let in only while it sleeps. A stop is carried
    // out here: wait returns once the process has been continued.
    void wait(const TIdleWait& wait, int maxMs) override;
    bool reportsReadiness() const override { return true; }
    void suspend() override;
    void resume() override;

private:
    void giveBack();            // the terminal as found, our modes off
    void retake();              // our modes, mouse and a full repaint, after someone else had the terminal
    void followTerminalSize();  // tells curses a size it missed
    std::int64_t wakeInNs(const TIdleWait& wait, int maxMs) const;
    // A ppoll that took less than this found a descriptor ready as it began.
    static constexpr std::int64_t backAtOnceNs = 1000000;
    void letPendingSignalsIn();

    TTerminalScreen screen_;
    TTerminalInput input_;

    sigset_t blockedMask_;  // the mask before we blocked SIGWINCH and friends
    sigset_t waitMask_;     // the mask ppoll sleeps with
    bool suspended_ = false;
};

// The terminal backend (what its constructor does on failure, above); the
// makeBackend() of every program that links tv_terminal.
std::unique_ptr<TBackend> makeTerminalBackend();

// TTerminalScreen: the curses output of the terminal backend. Turns the PC
// attributes into curses colour pairs and attributes, keeps a shadow of what
// the terminal shows and sends only the cells that differ from it, one
// refresh a flush, and holds back refreshes that no input asked for. Only
// the cells marked drawn (since the last refresh that went out) are compared
// with the shadow, so a flush costs what was drawn, not the terminal's size.
//
// Used by TTerminalBackend between newterm and endwin; the cells passed to
// flush belong to the caller. Curses errors while drawing are not reported:
// a cell that did not go out is drawn again at the next full repaint.
#pragma once
#include <cstdint>
#include <vector>
#include "tv/tdrawnrows.h"
#include "tv/tobjects.h"
#include "tv/ttypes.h"

class TTerminalScreen {
public:
    // Changes that no key or mouse brought go out at most this often.
    static constexpr std::int64_t minFlushGapMs = 200;

    // After newterm: the colour pairs the terminal can take (16 foregrounds,
    // 8 with bold for the bright ones, or monochrome), and whether cells go
    // out as Unicode (a UTF-8 locale) or as VT100 line drawing and ASCII.
    void setUp(bool utf8);
    // See TTerminalBackend::flush.
    void flush(const TScreenCell* cells, TPoint size, TPoint cursor, bool cursorVisible, const TDrawnRows& drawn);
    // An event was taken: what it changes goes out at once.
    void answering() { answering_ = true; }
    // The terminal shows anyone's guess (a resize, someone else had it): the
    // next flush clears it and draws every cell.
    void repaintAll() { repaintAll_ = true; }
    // Hides the cursor (the state curses starts in, to us).
    void hideCursor();
    // Whether the terminal's cursor is shown is not known: the next flush sets it.
    void forgetCursor() { cursorShown_ = -1; }
    // When the loop must wake for a held refresh (ms on the monotonic
    // clock): half a gap after the gap ends. -1: none is held.
    std::int64_t heldWakeMs() const;

private:
    bool drawChanged(const TScreenCell* cells, TPoint size, int rows, int cols);
    bool drawChangedIn(const TScreenCell* cells, TPoint size, int y, int from, int to);
    void putCell(int y, int x, TScreenCell cell);

    bool utf8_ = false;
    std::uint32_t cellAttrs_[256] = {};  // PC attribute -> curses attributes
    short cellPairs_[256] = {};          // PC attribute -> colour pair

    // What the terminal shows, by frame cell: ch | attr << 8; ~0 for unknown.
    std::vector<std::uint32_t> shadow_;
    TPoint shadowSize_;
    // The cells drawn since the last refresh that went out: those of held
    // flushes and the current one.
    TDrawnRows pending_;
    TPoint pendingSize_;
    bool repaintAll_ = false;
    bool answering_ = true;        // an event was taken since the last flush
    bool held_ = false;            // a frame was drawn but not yet sent (pending_ holds it)
    std::int64_t lastFlushMs_ = 0;
    TPoint lastCursor_{-1, -1};
    int cursorShown_ = -1;
};

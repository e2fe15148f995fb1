// TTerminalScreen over ncursesw; see terminalscreen.h.
#include "tv/backends/terminalscreen.h"

#include <ncurses.h>

#include <algorithm>
#include <cstddef>

#include "tv/backends/terminalclock.h"
#include "tv/backends/terminalglyphs.h"

void TTerminalScreen::setUp(bool utf8)
{
    utf8_ = utf8;
    // PC colour order (blue before red) to curses's (red before blue).
    static const short pcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                        COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    int mode = 0;  // 0: monochrome, 8: bright foreground as bold, 16: all 16 foregrounds
    if (has_colors() && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS >= 128)
            mode = 16;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            mode = 8;
    }
    // Pair fg * 8 + bg, except that light gray on black, the commonest, takes
    // pair 0 (fixed as white on black here), and black on black its number:
    // so 64 pairs are enough on an 8-colour terminal.
    auto pairOf = [](int fg, int bg) {
        const int p = fg * 8 + bg;
        return static_cast<short>(p == 7 * 8 ? 0 : p == 0 ? 7 * 8 : p);
    };
    if (mode != 0) {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int fg = 0; fg < mode; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                if (pairOf(fg, bg) != 0)
                    init_pair(pairOf(fg, bg), static_cast<short>(pcToCurses[fg & 7] + (fg & 8)), pcToCurses[bg]);
    }
    // Blink and the bright backgrounds it stands for are dropped.
    for (int a = 0; a < 256; ++a) {
        const int fg = a & 15;
        const int bg = (a >> 4) & 7;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        if (mode == 16) {
            pair = pairOf(fg, bg);
        } else if (mode == 8) {
            pair = pairOf(fg & 7, bg);
            if (fg & 8)
                attrs |= A_BOLD;
        } else {
            if (bg > (fg & 7))
                attrs |= A_REVERSE;
            if (fg & 8)
                attrs |= A_BOLD;
        }
        cellAttrs_[a] = static_cast<std::uint32_t>(attrs);
        cellPairs_[a] = pair;
    }
}

void TTerminalScreen::hideCursor()
{
    curs_set(0);
    cursorShown_ = 0;
}

std::int64_t TTerminalScreen::heldWakeMs() const
{
    return held_ ? lastFlushMs_ + minFlushGapMs + minFlushGapMs / 2 : -1;
}

void TTerminalScreen::flush(const TScreenCell* cells, TPoint size, TPoint cursor, bool cursorVisible,
                            const TDrawnRows& drawn)
{
    if (cells == nullptr || size.x <= 0 || size.y <= 0)
        return;
    const std::size_t count = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
    // A frame of another size than the one before it: every cell is new.
    if (!(size == pendingSize_)) {
        pending_.resize(size.y);
        pendingSize_ = size;
    }
    pending_.add(drawn);
    // Changes that no key or mouse brought (the link's counters, a clock)
    // go out at most every minFlushGapMs, five times a second: each refresh
    // costs a terminal update, and a read-out changing faster than that
    // tells the operator nothing more. What answers input goes out at once.
    const std::int64_t now = terminalNowMs();
    const bool anyDrawn = !pending_.empty();
    if (anyDrawn && !answering_ && !repaintAll_ && size == shadowSize_ && now - lastFlushMs_ < minFlushGapMs) {
        held_ = true;
        return;
    }
    if (anyDrawn) {
        held_ = false;
        lastFlushMs_ = now;
    }
    answering_ = false;
    if (!(size == shadowSize_) || shadow_.size() != count || repaintAll_) {
        shadow_.assign(count, ~std::uint32_t{0});
        shadowSize_ = size;
        if (repaintAll_)
            clearok(curscr, TRUE);
        repaintAll_ = false;
        pending_.markAll();
    }
    const int rows = std::min(size.y, LINES);
    const int cols = std::min(size.x, COLS);
    // Nothing drawn since the last refresh: the shadow still matches the frame.
    // Otherwise the cells go into curses top to bottom, left to right, as a
    // scan of the whole frame would put them: with the cursor hidden, curses
    // leaves the terminal's cursor after the last of them.
    bool changed = false;
    if (pending_.all()) {
        changed = drawChanged(cells, size, rows, cols);
    } else {
        pending_.sortByRow();
        for (const TDrawnRows::Span& s : pending_.spans())
            if (s.y < rows && drawChangedIn(cells, size, s.y, std::max(s.from, 0), std::min(s.to, cols)))
                changed = true;
    }
    pending_.clear();
    const bool showCursor = cursorVisible && cursor.x >= 0 && cursor.y >= 0 && cursor.x < cols && cursor.y < rows;
    if (!changed && showCursor == (cursorShown_ == 1) && (!showCursor || cursor == lastCursor_))
        return;
    if (showCursor) {
        wmove(stdscr, cursor.y, cursor.x);
        lastCursor_ = cursor;
    }
    if (cursorShown_ != (showCursor ? 1 : 0)) {
        curs_set(showCursor ? 1 : 0);
        cursorShown_ = showCursor ? 1 : 0;
    }
    wnoutrefresh(stdscr);
    doupdate();
}

// Puts every cell that differs from the shadow into curses's screen and the
// shadow; true when any did.
bool TTerminalScreen::drawChanged(const TScreenCell* cells, TPoint size, int rows, int cols)
{
    bool changed = false;
    for (int y = 0; y < rows; ++y)
        if (drawChangedIn(cells, size, y, 0, cols))
            changed = true;
    return changed;
}

// The same for the columns [from, to) of row y.
bool TTerminalScreen::drawChangedIn(const TScreenCell* cells, TPoint size, int y, int from, int to)
{
    bool changed = false;
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x);
    for (int x = from; x < to; ++x) {
        const TScreenCell cell = cells[row + static_cast<std::size_t>(x)];
        const std::uint32_t packed = cell.ch | static_cast<std::uint32_t>(cell.attr) << 8;
        std::uint32_t& shown = shadow_[row + static_cast<std::size_t>(x)];
        if (shown == packed)
            continue;
        shown = packed;
        changed = true;
        putCell(y, x, cell);
    }
    return changed;
}

void TTerminalScreen::putCell(int y, int x, TScreenCell cell)
{
    const attr_t attrs = cellAttrs_[cell.attr];
    const short pair = cellPairs_[cell.attr];
    if (utf8_) {
        const wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), 0};
        cchar_t cc;
        setcchar(&cc, text, attrs, pair, nullptr);
        // At the bottom right this reports ERR (no room to advance),
        // yet the character is placed.
        mvwadd_wch(stdscr, y, x, &cc);
    } else {
        chtype c;
        const char letter = cp437AcsLetter(cell.ch);
        if (letter != 0)
            c = NCURSES_ACS(letter);
        else if (cell.ch == 0xDB)
            c = ' ' | A_REVERSE;
        else
            c = static_cast<unsigned char>(cp437ToAscii(cell.ch));
        mvwaddch(stdscr, y, x, c | attrs | COLOR_PAIR(pair));
    }
}

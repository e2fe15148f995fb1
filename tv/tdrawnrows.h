// TDrawnRows: which cells of a frame were written since it was last shown,
// kept as one span of columns a row (from the first cell written to one past
// the last), so that a flush compares what was drawn and not the whole
// frame. Marking, walking and clearing cost the rows drawn, whatever the
// size of the frame; all() stands for every cell (a fresh or resized frame,
// or a caller that keeps no account of what it drew).
//
// A span is a bound, not a promise: cells inside it may be unchanged.
#pragma once
#include <vector>

class TDrawnRows {
public:
    struct Span {
        int y;
        int from;  // first column written
        int to;    // one past the last
    };

    // A frame of rows rows, every cell counting as drawn.
    void resize(int rows);
    // Columns [from, to) of row y were written; a row outside the frame or
    // an empty span marks nothing.
    void mark(int y, int from, int to)
    {
        if (all_ || y < 0 || y >= static_cast<int>(slot_.size()) || from >= to)
            return;
        widen(y, from, to);
    }
    // Every cell may have changed.
    void markAll() { all_ = true; }
    // What other marks, too (a frame held back meets the next one); other
    // must be of the same number of rows.
    void add(const TDrawnRows& other);
    // Nothing drawn.
    void clear();
    // Puts spans() in the order of the rows, top to bottom.
    void sortByRow();

    bool all() const { return all_; }
    bool empty() const { return !all_ && spans_.empty(); }
    // The rows marked, each once, in the order first marked; not a full
    // account while all().
    const std::vector<Span>& spans() const { return spans_; }

    // For callers that keep no account: every cell drawn, or none.
    static const TDrawnRows& everything();
    static const TDrawnRows& nothing();

private:
    void widen(int y, int from, int to);

    std::vector<int> slot_;  // by row: its index in spans_, or -1
    std::vector<Span> spans_;
    bool all_ = false;
};

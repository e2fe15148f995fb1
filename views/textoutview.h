// TextOutView: a one-line read-out that is written to like an output stream.
//
//     view << "req:" << 12;
//     view.update();          // shows "req:12", blank-padded
//
// Whatever is inserted between two calls of update() is collected in a fixed
// buffer of `width` bytes; update() copies at most width - 1 characters of it
// into the displayed line, blank-fills the rest and redraws. Text beyond the
// buffer's capacity is dropped, never written anywhere else, and the stream
// does not go bad because of it: every update() leaves the stream empty and
// in a good state, ready for the next text. The view is one row of width - 1
// columns; a width below 1 is taken as 1 (a view of no columns).
// update() redraws only when the line's text changed: a window may feed a
// read-out every poll cycle without the terminal carrying it each time.
//
// Stream settings (std::hex, std::setprecision, fill, ...) persist across
// updates, as on any stream. Note that the field `width` hides
// std::ios_base::width(): set a field width with std::setw.
//
// A read-out shows what the coder reported: it turns the gray of
// views/readback.h while the coder is silent and after, until its next
// update(). Views that show no report (the Communication window's lines, a
// clock) set readback false.
//
// Owns its two character buffers; belongs to the group it is inserted into.
#pragma once
#include <memory>
#include <ostream>
#include <streambuf>

#include "tv/tview.h"
#include "views/readback.h"

// The stream buffer under TextOutView: a fixed array that keeps the first
// characters written and silently drops the rest.
class FixedOutBuf : public std::streambuf {
public:
    FixedOutBuf(char* buf, std::size_t capacity);
    // Number of characters held (the put position).
    std::size_t count() const;
    // Back to position 0: the next insertion starts a new text.
    void rewind();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    char* begin_;
    std::size_t capacity_;
};

class TextOutView : public TView, public std::ostream {
public:
    TextOutView(short x, short y, short width, ushort color);
    ~TextOutView() override;

    // Show what was inserted since the last update, then start a new text.
    void update();
    void draw() override;

protected:
    std::unique_ptr<char[]> line;    // width bytes: width - 1 characters and a NUL
    std::unique_ptr<char[]> buffer;  // width bytes: the stream's buffer

public:
    short width;
    ushort color;   // palette index; its low byte is used
    bool readback = true;

private:
    FixedOutBuf outBuf;
    ReadbackMark mark_;
    bool shownConfirmed_ = true;
};

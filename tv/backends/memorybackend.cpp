/*
 * Stands in for a terminal by keeping a frame of cells and a queue of events in memory. The push
 * helpers append events and getEvent takes them from the front, while flush copies drawn cells
 * into the frame that the text and attribute readers look at. The wait never sleeps: it returns to
 * queued input, calls the hook or queues a quit. The frame keeps its own size, apart from the one
 * size() reports, so readers stay within what was last flushed.
 */
#include "tv/backends/memorybackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pc/codepage437.h"
#include "tv/tconsts.h"
#include "tv/tkeys.h"

namespace {

TMemoryBackend* live = nullptr;


}  // namespace

TPoint TMemoryBackend::nextSize{80, 25};

std::unique_ptr<TBackend> makeMemoryBackend()
{
    return std::make_unique<TMemoryBackend>(TMemoryBackend::nextSize);
}


TMemoryBackend::TMemoryBackend(TPoint size) : size_(size)
{
    live = this;
}

TMemoryBackend::~TMemoryBackend()
{
    // A later instance takes over the pointer, so destroying an earlier one must not clear it.
    if (live == this)
        live = nullptr;
}

TMemoryBackend* TMemoryBackend::current()
{
    return live;
}

void TMemoryBackend::flush(const TScreenCell* cells, TPoint size, TPoint cursor, bool cursorVisible,
                           const TDrawnRows& drawn)
{
    ++flushes_;
    const std::size_t count = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
    // Spans patch a frame of the same width and height; after a size change the old row offsets
    // would be wrong, so everything is copied. The first non-empty flush also lands here, as the
    // frame starts at 0 by 0.
    if (drawn.all() || !(size == frameSize_) || frame_.size() != count) {
        frameSize_ = size;
        frame_.assign(cells, cells + count);
    } else {
        for (const TDrawnRows::Span& s : drawn.spans()) {
            if (s.y < 0 || s.y >= size.y)
                continue;
            const std::size_t row = static_cast<std::size_t>(s.y) * static_cast<std::size_t>(size.x);
            // The end of a span is exclusive: at width 80, a span from -3 to 90 copies columns 0
            // to 79.
            const int from = std::max(s.from, 0);
            const int to = std::min(s.to, static_cast<int>(size.x));
            if (from < to)
                std::copy(cells + row + static_cast<std::size_t>(from), cells + row + static_cast<std::size_t>(to),
                          frame_.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(from)));
        }
    }
    cursor_ = cursor;
    cursorVisible_ = cursorVisible;
}

bool TMemoryBackend::getEvent(TEvent& event)
{
    if (queue_.empty())
        return false;
    event = queue_.front();
    queue_.pop_front();
    // Taking any event restarts the count, so a hook that keeps queueing events does not trip the
    // abort in wait().
    drainedInARow_ = 0;
    return true;
}

void TMemoryBackend::wait(const TIdleWait&, int)
{
    ++waits_;
    if (!queue_.empty())
        return;
    if (++drainedInARow_ > 10000) {
        std::fprintf(stderr, "TMemoryBackend: the program keeps idling with no input left; screen:\n%s",
                     dump().c_str());
        std::abort();
    }
    if (onDrained)
        onDrained(*this);
    else
        pushCommand(cmQuit);
}

void TMemoryBackend::pushKey(ushort keyCode, ushort controlKeyState)
{
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    e.keyDown.controlKeyState = controlKeyState;
    queue_.push_back(e);
}

void TMemoryBackend::pushChar(uchar c)
{
    pushKey(keyCodeOfChar(c));
}

void TMemoryBackend::pushText(const std::string& s)
{
    for (char c : s)
        pushChar(static_cast<uchar>(c));
}

void TMemoryBackend::pushCommand(ushort command)
{
    TEvent e;
    e.what = evCommand;
    e.message.command = command;
    e.message.infoPtr = nullptr;
    queue_.push_back(e);
}

void TMemoryBackend::pushMouse(ushort what, TPoint where, uchar buttons, uchar eventFlags)
{
    TEvent e;
    e.what = what;
    e.mouse.where = where;
    // A release reports no buttons, whatever the caller passed.
    e.mouse.buttons = what == evMouseUp ? 0 : buttons;
    e.mouse.eventFlags = eventFlags;
    e.mouse.controlKeyState = 0;
    queue_.push_back(e);
}

void TMemoryBackend::click(TPoint where)
{
    pushMouse(evMouseDown, where);
    pushMouse(evMouseUp, where);
}

void TMemoryBackend::drag(TPoint from, TPoint to)
{
    pushMouse(evMouseDown, from);
    // The pointer jumps to the target in one move, with no positions between.
    pushMouse(evMouseMove, to, mbLeftButton, meMouseMoved);
    pushMouse(evMouseUp, to);
}

const TScreenCell* TMemoryBackend::cellAt(int x, int y) const
{
    // Before the first flush the frame is 0 by 0, so every position gives null.
    if (x < 0 || y < 0 || x >= frameSize_.x || y >= frameSize_.y)
        return nullptr;
    return &frame_[static_cast<std::size_t>(y) * static_cast<std::size_t>(frameSize_.x) + static_cast<std::size_t>(x)];
}

std::string TMemoryBackend::line(int y) const
{
    return text(0, y, frameSize_.x);
}

std::string TMemoryBackend::text(int x, int y, int len) const
{
    std::string s;
    // Cells outside the frame are skipped, not padded: at width 80, text(78, 0, 5) returns two
    // characters.
    for (int i = x; i < x + len; ++i)
        if (const TScreenCell* c = cellAt(i, y))
            s += static_cast<char>(c->ch);
    return s;
}

std::string TMemoryBackend::utf8Line(int y) const
{
    std::string s;
    for (char c : line(y))
        s += cp437ToUtf8(static_cast<std::uint8_t>(c));
    return s;
}

std::string TMemoryBackend::dump() const
{
    std::string s;
    for (int y = 0; y < frameSize_.y; ++y)
        s += utf8Line(y) + "\n";
    return s;
}

uchar TMemoryBackend::attr(int x, int y) const
{
    const TScreenCell* c = cellAt(x, y);
    return c != nullptr ? c->attr : 0;
}

uchar TMemoryBackend::ch(int x, int y) const
{
    const TScreenCell* c = cellAt(x, y);
    return c != nullptr ? c->ch : 0;
}

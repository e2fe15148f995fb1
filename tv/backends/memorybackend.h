// TMemoryBackend: the UI's screen and input in memory, for tests.
//
// The screen is the last frame the event loop flushed (so a test sees what a
// user would see); cells are CP437 bytes with PC attributes. As on the
// terminal, a flush takes only the cells marked drawn: a write that is not
// marked never shows, here as there. Input is a queue
// of injected events that getEvent hands out one per call, in order.
//
// Running the real loop: tests queue their input and call run() or execView.
// When the loop has nothing left to do it calls wait(); with the queue empty,
// wait() calls onDrained (if set) and otherwise queues a cmQuit command, so
// run() ends and a modal execView returns cmCancel (the application turns an
// unhandled cmQuit into cmCancel for each modal view, then quits). onDrained
// may queue more input or end the run itself. A program that keeps idling
// after 10000 drained waits in a row is stuck: the backend aborts with a
// message rather than hang the test run.
//
// One live instance at a time is reachable through current();
// makeMemoryBackend() creates one of nextSize cells (default 80 x 25), and is
// the makeBackend() of every program that links tv_memory (the tests).
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "pc/codepage437.h"
#include "tv/tbackend.h"

class TMemoryBackend : public TBackend {
public:
    explicit TMemoryBackend(TPoint size = {80, 25});
    ~TMemoryBackend() override;
    TMemoryBackend(const TMemoryBackend&) = delete;
    TMemoryBackend& operator=(const TMemoryBackend&) = delete;

    static TMemoryBackend* current();
    static TPoint nextSize;

    // TBackend
    TPoint size() override { return size_; }
    using TBackend::flush;
    void flush(const TScreenCell* cells, TPoint size, TPoint cursor, bool cursorVisible,
               const TDrawnRows& drawn) override;
    bool getEvent(TEvent& event) override;
    void wait(const TIdleWait& wait, int maxMs) override;

    // The terminal changes size; the application follows at its next pass.
    void setSize(TPoint s) { size_ = s; }

    // Input
    void pushEvent(const TEvent& e) { queue_.push_back(e); }
    void pushKey(ushort keyCode, ushort controlKeyState = 0);
    void pushChar(uchar c);                  // as typed: with its scan code
    void pushText(const std::string& s);     // each byte a typed character
    void pushCommand(ushort command);
    void pushMouse(ushort what, TPoint where, uchar buttons = mbLeftButton, uchar eventFlags = 0);
    void click(TPoint where);                 // press and release
    void drag(TPoint from, TPoint to);        // press at from, move to to, release there
    bool queueEmpty() const { return queue_.empty(); }
    void clearQueue() { queue_.clear(); }

    std::function<void(TMemoryBackend&)> onDrained;

    // The shown frame
    std::string line(int y) const;                  // one row, CP437 bytes
    std::string text(int x, int y, int len) const;  // part of a row
    std::string utf8Line(int y) const;              // one row as UTF-8
    std::string dump() const;                       // every row as UTF-8, for failure output
    uchar attr(int x, int y) const;                 // 0 outside the frame
    uchar ch(int x, int y) const;
    TPoint cursor() const { return cursor_; }
    bool cursorVisible() const { return cursorVisible_; }
    TPoint frameSize() const { return frameSize_; }
    int flushCount() const { return flushes_; }
    int waitCount() const { return waits_; }

private:
    const TScreenCell* cellAt(int x, int y) const;

    TPoint size_;
    std::deque<TEvent> queue_;
    std::vector<TScreenCell> frame_;
    TPoint frameSize_{0, 0};
    TPoint cursor_{0, 0};
    bool cursorVisible_ = false;
    int flushes_ = 0;
    int waits_ = 0;
    int drainedInARow_ = 0;
};

// A memory backend of TMemoryBackend::nextSize cells.
std::unique_ptr<TBackend> makeMemoryBackend();

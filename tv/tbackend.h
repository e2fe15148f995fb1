// The one seam between the UI and the outside world: a screen to show cells on
// and a source of input events. Two implementations: the terminal (ncursesw)
// and an in-memory one for tests. Every hook has a harmless default.
#pragma once
#include <cstdint>
#include <memory>
#include "tv/tdrawnrows.h"
#include "tv/tevent.h"
#include "tv/ttypes.h"

// What the event loop may sleep on besides the terminal: up to maxSources
// descriptors that become readable, and a CLOCK_MONOTONIC deadline in ns
// (-1: none). A source's ready, when set, is called by the wait that found
// its descriptor readable (or hung up), so that its owner reads it then and
// not at every pass.
struct TIdleWait {
    static constexpr int maxSources = 4;
    struct Source {
        int fd = -1;
        void (*ready)() = nullptr;
    };
    Source sources[maxSources];
    int count = 0;
    std::int64_t deadlineNs = -1;

    // Adds a descriptor; one below 0, or one beyond maxSources, is left out.
    void addFd(int fd, void (*ready)())
    {
        if (fd >= 0 && count < maxSources)
            sources[count++] = {fd, ready};
    }
    // Wakes no later than ns (ignored when below 0).
    void addDeadline(std::int64_t ns)
    {
        if (ns >= 0 && (deadlineNs < 0 || ns < deadlineNs))
            deadlineNs = ns;
    }
};

class TBackend {
public:
    virtual ~TBackend() = default;

    // Current screen size in cells.
    virtual TPoint size() { return {80, 25}; }
    // Show the frame: cells is size.x*size.y cells, row by row. Only cells
    // that differ from what is already shown need to go out, and only cells
    // within drawn (of size.y rows) can differ from the last flush; with
    // nothing drawn, the cursor may still have moved.
    virtual void flush(const TScreenCell* /*cells*/, TPoint /*size*/, TPoint /*cursor*/, bool /*cursorVisible*/,
                       const TDrawnRows& /*drawn*/)
    {
    }
    // For a caller that keeps no account of what it drew: every cell counts
    // as drawn, or with drawn false none.
    void flush(const TScreenCell* cells, TPoint size, TPoint cursor, bool cursorVisible, bool drawn = true)
    {
        flush(cells, size, cursor, cursorVisible, drawn ? TDrawnRows::everything() : TDrawnRows::nothing());
    }
    // The next input event (key, mouse in screen coordinates), if one is ready; never blocks.
    virtual bool getEvent(TEvent& /*event*/) { return false; }
    // Sleep until input arrives, one of wait's descriptors is readable (then
    // its ready is called), wait.deadlineNs passes, a termination signal arrives or maxMs
    // have passed.
    virtual void wait(const TIdleWait& /*wait*/, int /*maxMs*/) {}
    // Whether wait() sleeps on the descriptors and calls their ready when
    // it finds them readable; a backend that does not (the in-memory one)
    // leaves their owners to look at every pass.
    virtual bool reportsReadiness() const { return false; }
    // Give the terminal back (and take it again) around a shell or a suspend.
    virtual void suspend() {}
    virtual void resume() {}
};

// The backend the program runs on. Defined by whichever backend library the
// program links: the terminal backend for the programs, the in-memory one for tests.
std::unique_ptr<TBackend> makeBackend();

// THeadlessBackend: the UI with no terminal, for a program that runs as a
// service (--headless). The screen is kept in memory, as the tests' backend
// keeps it (a frame nobody looks at, but the windows run unchanged: they
// still follow the coder, take the channel's changes and refuse what they
// refuse); no input ever comes.
//
// Unlike TMemoryBackend, which ends a run once its queue is drained, wait()
// really sleeps: ppoll on the wait's descriptors until one is readable (its
// ready is called then), the deadline, or maxMs, with the termination
// signals let in only while it sleeps (TSignals), so SIGTERM ends the
// program the way Alt-X would. Nothing of the process's terminal, if it has
// one, is touched: standard input is never read.
#pragma once
#include "tv/backends/memorybackend.h"

class THeadlessBackend : public TMemoryBackend {
public:
    THeadlessBackend();
    void wait(const TIdleWait& wait, int maxMs) override;
    bool reportsReadiness() const override { return true; }
};

std::unique_ptr<TBackend> makeHeadlessBackend();

#include "tv/backends/headlessbackend.h"

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <ctime>

#include "tv/tsignals.h"

namespace {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

std::unique_ptr<TBackend> makeHeadlessBackend()
{
    return std::make_unique<THeadlessBackend>();
}

THeadlessBackend::THeadlessBackend() : TMemoryBackend(TPoint{80, 25})
{
}

void THeadlessBackend::wait(const TIdleWait& w, int maxMs)
{
    if (!queueEmpty())
        return;
    std::int64_t timeoutNs = maxMs < 0 ? -1 : static_cast<std::int64_t>(maxMs) * 1000000;
    if (w.deadlineNs >= 0) {
        const std::int64_t left = std::max<std::int64_t>(w.deadlineNs - nowNs(), 0);
        timeoutNs = timeoutNs < 0 ? left : std::min(timeoutNs, left);
    }
    pollfd fds[TIdleWait::maxSources] = {};
    for (int i = 0; i < w.count; ++i)
        fds[i] = {w.sources[i].fd, POLLIN, 0};
    timespec ts{};
    timespec* tsp = nullptr;
    if (timeoutNs >= 0) {
        ts.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
        ts.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
        tsp = &ts;
    }
    // EINTR (a termination signal) simply ends the wait; the event loop
    // then unwinds.
    const int ready = ::ppoll(fds, static_cast<nfds_t>(w.count), tsp, TSignals::waitMask());
    for (int i = 0; ready > 0 && i < w.count; ++i)
        if (fds[i].revents != 0 && w.sources[i].ready != nullptr)
            w.sources[i].ready();
    // A ppoll that found a descriptor ready restores the blocking mask
    // without delivering a signal that was pending: let it in now, or a
    // descriptor that stays ready would keep SIGTERM out for good.
    if (ready > 0) {
        sigset_t pending;
        if (::sigpending(&pending) != 0 || !sigisemptyset(&pending)) {
            sigset_t held;
            ::sigprocmask(SIG_SETMASK, TSignals::waitMask(), &held);
            ::sigprocmask(SIG_SETMASK, &held, nullptr);
        }
    }
}

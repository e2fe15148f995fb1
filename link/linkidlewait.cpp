#include "link/linkidlewait.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include "pc/platform.h"
#include "pc/testclock.h"

namespace {

int deadlineTimer()
{
    static const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    return fd;
}

}  // namespace

TIdleWait linkIdleWait()
{
    const pc::TIdleWaitInfo w = pc::idleWait();
    TIdleWait wait{w.fd, w.deadlineNs};
    if (w.fd >= 0 || w.deadlineNs <= 0 || pc::TestClock::current() != nullptr)
        return wait;
    const int timer = deadlineTimer();
    if (timer < 0)
        return wait;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(w.deadlineNs / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(w.deadlineNs % 1000000000);
    // Arming resets the expiry count, so a deadline that has passed and been
    // served leaves the descriptor quiet again.
    if (::timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr) != 0)
        return wait;
    wait.fd = timer;
    return wait;
}

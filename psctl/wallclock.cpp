#include "psctl/wallclock.h"

#include <cstdio>

#include "views/applicationlink.h"

std::timespec systemWallClock()
{
    std::timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

std::timespec (*wallClock)() = systemWallClock;

std::string clockText(std::time_t t)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
        local.tm_mon > 11)
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d %lld\n", days[local.tm_wday], months[local.tm_mon],
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 1900LL + local.tm_year);
    return buf;
}

TIdleWait psctlIdleWait()
{
    TIdleWait wait = linkIdleWait();
    const std::timespec wall = wallClock();
    std::timespec mono{};
    clock_gettime(CLOCK_MONOTONIC, &mono);
    const std::int64_t nextSecond = static_cast<std::int64_t>(mono.tv_sec) * 1000000000 + mono.tv_nsec +
                                    (1000000000 - wall.tv_nsec);
    wait.addDeadline(nextSecond);
    return wait;
}

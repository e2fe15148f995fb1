// The clock of the terminal backend's time-outs (held refreshes, mouse
// auto-repeat, the wait's deadline): CLOCK_MONOTONIC, never the wall clock.
#pragma once
#include <cstdint>
#include <ctime>

// Milliseconds and nanoseconds since an arbitrary start.
inline std::int64_t terminalNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

inline std::int64_t terminalNowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

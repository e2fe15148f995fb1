#include "pc/tickclock.h"

#include <ctime>

namespace pc {

namespace {
constexpr std::uint64_t nsPerSecond = 1000000000;
}

std::uint64_t ticksAt(std::uint64_t ns)
{
    const std::uint64_t sec = ns / nsPerSecond;
    const std::uint64_t nsec = ns % nsPerSecond;
    // sec * pitHz stays below 2^64 for half a million years; nsec * pitHz < 2^61.
    return (sec * pitHz + nsec * pitHz / nsPerSecond) >> 16;
}

std::uint64_t tickStartNs(std::uint64_t k)
{
    const std::uint64_t pit = k << 16;
    const std::uint64_t rest = pit % pitHz * nsPerSecond;  // < 1193182e9 < 2^61
    return pit / pitHz * nsPerSecond + (rest + pitHz - 1) / pitHz;
}

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace pc

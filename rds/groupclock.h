// The RDS bit clock: 1187.5 bit/s (57 kHz / 48), 104 bits a group, so a
// group lasts 87.578947... ms and 11.42 groups go out a second. Group k
// begins 208/2375 s times k after the first; these helpers keep that exact
// in whole nanoseconds (rounded down) for any k a coder's life can reach.
#pragma once
#include <cstdint>

namespace rds {

inline constexpr double bitRate = 1187.5;
inline constexpr std::uint64_t groupPeriodNumNs = 208'000'000'000;  // ns, per 2375 groups
inline constexpr std::uint64_t groupPeriodDen = 2375;

// When group k begins, in ns after group 0.
inline constexpr std::uint64_t groupStartNs(std::uint64_t k)
{
    return k / groupPeriodDen * groupPeriodNumNs + k % groupPeriodDen * groupPeriodNumNs / groupPeriodDen;
}

// How many groups have begun by ns after group 0 (group 0 begins at 0).
inline constexpr std::uint64_t groupsBegunBy(std::uint64_t ns)
{
    const std::uint64_t k = ns / groupPeriodNumNs * groupPeriodDen + ns % groupPeriodNumNs * groupPeriodDen / groupPeriodNumNs;
    // Rounding down the start times can put a start just before ns.
    return groupStartNs(k + 1) <= ns ? k + 2 : k + 1;
}

// n groups' time, rounded down.
inline constexpr std::uint64_t groupsNs(std::uint64_t n) { return groupStartNs(n); }

}  // namespace rds

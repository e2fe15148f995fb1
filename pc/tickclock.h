// The BIOS tick clock: the PIT's 1193182 Hz divided by 65536, about 18.2 ticks
// a second, counted from an instant in nanoseconds.
//
// The arithmetic is exact (a floor, never rounded up) and free of overflow for
// any instant a program can live to see: the naive ns * 1193182 overflows a
// 64-bit integer after about two hours, so seconds and nanoseconds are scaled
// apart. The count never wraps at midnight, unlike the BIOS's own counter.
#pragma once
#include <cstdint>

namespace pc {

inline constexpr std::uint64_t pitHz = 1193182;

// Whole ticks elapsed at ns nanoseconds after the epoch.
std::uint64_t ticksAt(std::uint64_t ns);
// The first nanosecond that belongs to tick k: ticksAt(tickStartNs(k)) == k
// and ticksAt(tickStartNs(k) - 1) == k - 1. Valid for k below 2^48.
std::uint64_t tickStartNs(std::uint64_t k);

// CLOCK_MONOTONIC in nanoseconds. clock() is CPU time on Linux and stands still
// while the program sleeps, so time-outs never use it.
std::int64_t monotonicNs();

}  // namespace pc

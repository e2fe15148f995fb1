// The tick clock: the exact floor formula, far-future instants, no midnight
// wrap, and the test clock that ticks() steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "pc/pc.h"
#include "pc/platform.h"
#include "pc/testclock.h"
#include "pc/tickclock.h"

namespace {

using u128 = unsigned __int128;

std::uint64_t referenceTicks(std::uint64_t ns)
{
    return static_cast<std::uint64_t>(static_cast<u128>(ns) * pc::pitHz / 1000000000u >> 16);
}

constexpr std::uint64_t second = 1000000000ull;
constexpr std::uint64_t day = 86400 * second;

struct InstantCase {
    const char* name;
    std::uint64_t ns;
};

const InstantCase instants[] = {
    {"zero", 0},
    {"just before tick 1", 54925438},
    {"tick 1", 54925439},
    {"naive int64 overflow point (2.15 h)", 7730 * second},
    {"one day", day},
    {"one day + 1 ns", day + 1},
    {"100 years", 36525 * day},
    {"10000 years minus 1 ns", 3652500 * day - 1},
};

TEST(TickArithmetic, FloorMatchesWideArithmetic)
{
    for (const InstantCase& c : instants) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pc::ticksAt(c.ns), referenceTicks(c.ns));
    }
    std::mt19937_64 rng(12345);
    std::uniform_int_distribution<std::uint64_t> any(0, 36525 * day);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t ns = any(rng);
        ASSERT_EQ(pc::ticksAt(ns), referenceTicks(ns)) << ns;
    }
}

TEST(TickArithmetic, TickStartIsTheFirstNanosecondOfTheTick)
{
    std::mt19937_64 rng(99);
    std::uniform_int_distribution<std::uint64_t> any(1, pc::ticksAt(36525 * day));
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t k = i < 3 ? static_cast<std::uint64_t>(i + 1) : any(rng);
        const std::uint64_t start = pc::tickStartNs(k);
        ASSERT_EQ(pc::ticksAt(start), k) << k;
        ASSERT_EQ(pc::ticksAt(start - 1), k - 1) << k;
    }
    EXPECT_EQ(pc::tickStartNs(0), 0u);
}

TEST(TickArithmetic, CountsOnPastMidnight)
{
    // The BIOS counter went back to 0 at 1573040; this one does not.
    EXPECT_EQ(pc::ticksAt(day), 1573042u);
    EXPECT_GT(pc::ticksAt(day + 10 * second), pc::ticksAt(day));
}

TEST(TickClock, TicksReadsTheTestClockAndStepsIt)
{
    pc::resetMachine();
    {
        pc::TestClock clock(static_cast<std::int64_t>(day) + 1, 0);
        EXPECT_EQ(pc::ticks(), 1573042);
        clock.setStep(static_cast<std::int64_t>(second));
        EXPECT_EQ(pc::ticks(), static_cast<std::int32_t>(pc::ticksAt(day + second + 1)));
        EXPECT_EQ(clock.now(), static_cast<std::int64_t>(day + second + 1));
        // currentTick() looks without stepping.
        EXPECT_EQ(pc::currentTick(), pc::currentTick());
        EXPECT_EQ(clock.now(), static_cast<std::int64_t>(day + second + 1));
    }
    {
        // A two-tick wait, written as the driver writes it, ends by itself.
        pc::TestClock clock;
        const std::int32_t start = pc::ticks();
        int reads = 0;
        while (pc::ticks() - start <= 2)
            ++reads;
        EXPECT_GT(reads, 100);  // about 165 ms in 1 ms steps
        EXPECT_LT(reads, 200);
    }
}

}  // namespace

// Week-time arithmetic: building and splitting week times, their text, the
// time windows across the week's end, and absolute times in a fixed zone
// (Europe/Berlin) across both changes of daylight-saving time.
#include "psctl/weektime.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/psctl/psctlfixture.h"

namespace {

constexpr std::int32_t day = 86400;
constexpr std::int32_t hour = 3600;

struct SecondsCase {
    std::int16_t d, h, m, s;
    std::int32_t expected;
};

TEST(WeekTime, WeekSecondsWrapsAndCarries)
{
    const SecondsCase cases[] = {
        {0, 0, 0, 0, 0},
        {6, 23, 59, 59, 604799},
        {6, 24, 0, 0, 0},                     // the week wraps
        {1, 30, 0, 0, 2 * day + 6 * hour},    // Tuesday 06:00
        {1, 25, 0, 0, 2 * day + 1 * hour},    // hour 25 on Monday
        {1, 8, 30, 0, 117000},                // Mon 08:30
        {0, 0, 999, 0, 999 * 60},             // minutes carry into hours
        {0, 0, -1, 0, 282436},                // (2^32 - 60) mod 604800: unsigned, as defined
    };
    for (const SecondsCase& c : cases)
        EXPECT_EQ(weekSeconds(c.d, c.h, c.m, c.s), c.expected) << c.d << " " << c.h << " " << c.m << " " << c.s;
}

TEST(WeekTime, SplitAndText)
{
    struct Case {
        std::int32_t t;
        WeekTimeParts parts;
        const char* text;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}, "Sun 00:00"},
        {86400, {1, 0, 0, 0}, "Mon 00:00"},
        {117000, {1, 8, 30, 0}, "Mon 08:30"},
        {115200 + 5 * 60 + 7, {1, 8, 5, 7}, "Mon 08:05"},
        {604740, {6, 23, 59, 0}, "Sat 23:59"},
        {604799, {6, 23, 59, 59}, "Sat 23:59"},  // seconds are dropped
    };
    for (const Case& c : cases) {
        const WeekTimeParts p = splitWeekSeconds(c.t);
        EXPECT_EQ(p.day, c.parts.day) << c.t;
        EXPECT_EQ(p.hour, c.parts.hour) << c.t;
        EXPECT_EQ(p.minute, c.parts.minute) << c.t;
        EXPECT_EQ(p.second, c.parts.second) << c.t;
        std::ostringstream os;
        putWeekTime(os, c.t);
        EXPECT_EQ(os.str(), c.text);
        EXPECT_EQ(weekSeconds(static_cast<std::int16_t>(p.day), static_cast<std::int16_t>(p.hour),
                              static_cast<std::int16_t>(p.minute), static_cast<std::int16_t>(p.second)),
                  c.t);
    }
}

TEST(WeekTime, PutWeekTimeLeavesTheStreamAsItFoundIt)
{
    std::ostringstream os;
    os << std::hex;
    os.fill('*');
    putWeekTime(os, 10 * hour + 11 * 60) << ' ' << 255;
    EXPECT_EQ(os.str(), "Sun 10:11 ff");
    EXPECT_EQ(os.fill(), '*');
}

TEST(WeekTimeDeathTest, WeekdayNameRefusesADayOfSevenOrMore)
{
    std::ostringstream os;
    weekdayName(os, 6);
    EXPECT_EQ(os.str(), "Sat");
    EXPECT_DEATH(weekdayName(os, 7), "w<_WeekDay");
}

TEST(WeekTime, InTimeWindow)
{
    const std::int32_t friday1800 = 5 * day + 18 * hour;
    const std::int32_t monday0600 = day + 6 * hour;
    const std::int32_t monday0800 = day + 8 * hour;
    const std::int32_t monday1000 = day + 10 * hour;
    struct Case {
        const char* name;
        std::int32_t t, from, until;
        bool in;
    };
    const Case cases[] = {
        {"over the week's end: Saturday noon", 6 * day + 12 * hour, friday1800, monday0600, true},
        {"over the week's end: Monday 05:59", monday0600 - 60, friday1800, monday0600, true},
        {"over the week's end: Monday 06:00", monday0600, friday1800, monday0600, false},
        {"over the week's end: Wednesday", 3 * day + 12 * hour, friday1800, monday0600, false},
        {"over the week's end: Friday 18:00", friday1800, friday1800, monday0600, true},
        {"over the week's end: Sunday 00:00", 0, friday1800, monday0600, true},
        {"within the week: at from", monday0800, monday0800, monday1000, true},
        {"within the week: before from", monday0800 - 1, monday0800, monday1000, false},
        {"within the week: last second", monday1000 - 1, monday0800, monday1000, true},
        {"within the week: at until", monday1000, monday0800, monday1000, false},
        {"from equal to until: at it", 5000, 5000, 5000, true},
        {"from equal to until: before it", 4999, 5000, 5000, true},
        {"from equal to until: week's end", 604799, 5000, 5000, true},
        {"0 to 0: Sunday 00:00", 0, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inTimeWindow(c.t, c.from, c.until), c.in) << c.name;
}

class ToWeekTime : public ::testing::Test {
protected:
    psctltest::ScopedTimeZone zone{"Europe/Berlin"};
};

TEST_F(ToWeekTime, WeekTimesStayNegativesAreReducedIntoTheWeek)
{
    struct Case {
        std::int64_t v;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0, 0}, {117000, 117000}, {604799, 604799},
        {-60, 604740},       // Sat 23:59
        {-1, 604799},
        {-604800, 0},
        {-604800 - 3600, 604800 - 3600},
        {INT64_MIN / 2, static_cast<std::int32_t>(((INT64_MIN / 2) % 604800 + 604800) % 604800)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toWeekTime(c.v), c.expected) << c.v;
}

TEST_F(ToWeekTime, AbsoluteTimesGiveTheLocalWallClockOfTheirWeek)
{
    struct Case {
        const char* name;
        std::int64_t utc;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"Mon 1994-01-03 09:05:07 CET", 757584307, day + 9 * hour + 5 * 60 + 7},
        {"Tue 2024-01-02 12:00 CET, the week began in December", 1704193200, 2 * day + 12 * hour},
        {"Wed 2024-05-01 00:00 CEST, the week began in April", 1714514400, 3 * day},
        {"2038-01-19 04:14:08 CET, past 32 bits (a Tuesday)", 2147483648, 2 * day + 4 * hour + 14 * 60 + 8},
        // Spring, Sunday 2024-03-31: the clock goes from 01:59:59 to 03:00:00.
        {"spring: Sun 01:59:59 CET", 1711846799, 1 * hour + 59 * 60 + 59},
        {"spring: Sun 03:00:00 CEST, one second later", 1711846800, 3 * hour},
        {"spring: Mon 10:00 CEST", 1711958400, day + 10 * hour},
        // Autumn, Sunday 2024-10-27: the clock goes from 02:59:59 back to 02:00:00.
        {"autumn: Sat 23:59:59 CEST", 1729979999, 604799},
        {"autumn: Sun 02:30 CEST", 1729989000, 2 * hour + 30 * 60},
        {"autumn: Sun 02:30 CET, an hour later", 1729992600, 2 * hour + 30 * 60},
        {"autumn: Sun 03:00 CET", 1729994400, 3 * hour},
        {"autumn: Mon 10:00 CET", 1730106000, day + 10 * hour},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toWeekTime(c.utc), c.expected) << c.name;
}

}  // namespace

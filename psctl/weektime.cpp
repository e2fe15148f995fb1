#include "psctl/weektime.h"

#include <cstdio>
#include <cstdlib>
#include <iomanip>

namespace {

std::int32_t reduceIntoWeek(std::int64_t v)
{
    std::int64_t r = v % weekLength;
    if (r < 0)
        r += weekLength;
    return static_cast<std::int32_t>(r);
}

// The module's check of its own invariants: a failure is a bug in this
// program, not something the operator or the coder can cause.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "psctl: ABUSEDPS: check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace

std::int32_t weekSeconds(std::int16_t day, std::int16_t hour, std::int16_t minute, std::int16_t second)
{
    // Unsigned arithmetic wraps where 32-bit signed arithmetic would; the
    // sign extension happens in the conversions.
    auto u = [](std::int16_t v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)); };
    const std::uint32_t t = ((u(day) * 24 + u(hour)) * 60 + u(minute)) * 60 + u(second);
    return static_cast<std::int32_t>(t % static_cast<std::uint32_t>(weekLength));
}

WeekTimeParts splitWeekSeconds(std::int32_t t)
{
    std::uint32_t u = static_cast<std::uint32_t>(t);
    WeekTimeParts p{};
    p.second = u % 60;
    u /= 60;
    p.minute = u % 60;
    u /= 60;
    p.hour = u % 24;
    p.day = u / 24;
    return p;
}

std::int32_t toWeekTime(std::int64_t v)
{
    if (v < 0)
        return reduceIntoWeek(v);
    if (v < weekLength)
        return static_cast<std::int32_t>(v);

    // Back to the Sunday of that week at 00:00 local time. Keeping the
    // daylight-saving flag of v makes the difference the wall clock's: a
    // Monday 10:00 after the spring change is 34 hours into the week, as the
    // clock says, although only 33 have passed.
    const std::time_t t = static_cast<std::time_t>(v);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    local.tm_mday -= local.tm_wday;  // mktime carries a day below 1 into the month before
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_wday = 0;
    const std::time_t sunday = std::mktime(&local);
    if (sunday == static_cast<std::time_t>(-1))
        return 0;
    // In a zone whose offset itself changes in that week (not a daylight-
    // saving change) the difference can leave the week: keep it inside.
    return reduceIntoWeek(v - static_cast<std::int64_t>(sunday));
}

bool inTimeWindow(std::int32_t t, std::int32_t from, std::int32_t until)
{
    const auto ut = static_cast<std::uint32_t>(t);
    const auto uf = static_cast<std::uint32_t>(from);
    const auto uu = static_cast<std::uint32_t>(until);
    if (from < until)
        return uf <= ut && ut < uu;
    return ut < uu || ut >= uf;
}

std::ostream& weekdayName(std::ostream& os, unsigned day)
{
    static const char* const names[weekDayCount] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    check(day < weekDayCount, "w<_WeekDay");
    return os << names[day];
}

std::ostream& putWeekTime(std::ostream& os, std::int32_t t)
{
    const WeekTimeParts p = splitWeekSeconds(t);
    const char fill = os.fill('0');
    const std::ios_base::fmtflags flags = os.flags();
    os << std::dec;
    weekdayName(os, p.day) << ' ' << std::setw(2) << p.hour << ':' << std::setw(2) << p.minute;
    os.flags(flags);
    os.fill(fill);
    return os;
}

// Week time: a point in the week as seconds since Sunday 00:00:00 local
// time, 0 .. weekLength - 1. Weekdays are 0 = Sunday .. 6 = Saturday. The
// schedule works in whole minutes; seconds are carried but never shown.
//
// Local time is the host's zone (TZ). A week time is the position of the
// local wall clock within its week, the clock that the top line shows, so
// the two changes of daylight-saving time act on the schedule exactly as
// they act on that clock: in spring the hour that the clock skips (in
// Central Europe Sunday 02:00 to 03:00) has no week time, and a slot's
// window inside it does not come that Sunday; in autumn the hour that the
// clock repeats (Sunday 02:00 to 03:00) runs through its week times twice,
// so a window that ends in it goes off the air, comes back on at the
// second 02:00 and goes off again. Every other day follows the wall clock
// to the second.
#pragma once
#include <cstdint>
#include <ctime>
#include <ostream>

inline constexpr std::int32_t weekLength = 7 * 86400;  // 604800 seconds
inline constexpr unsigned weekDayCount = 7;

struct WeekTimeParts {
    unsigned day;     // 0 = Sunday
    unsigned hour;
    unsigned minute;
    unsigned second;
};

// ((day * 24 + hour) * 60 + minute) * 60 + second in 32 bits from the
// sign-extended arguments, then reduced modulo weekLength as an unsigned
// number: overflowing hours and minutes carry on (hour 25 on Monday is
// Tuesday 01:00), and (6, 24, 0, 0) wraps to Sunday 00:00.
std::int32_t weekSeconds(std::int16_t day, std::int16_t hour, std::int16_t minute, std::int16_t second);

// The parts of t, taken as unsigned. A week time gives a day below 7.
WeekTimeParts splitWeekSeconds(std::int32_t t);

// A value of the schedule file or the current time as a week time:
// - 0 .. weekLength - 1 is a week time already and stays as it is;
// - weekLength and more is an absolute time (seconds since the epoch): the
//   week time of its local weekday and clock time;
// - a negative value (hand-edited files) is reduced into the week, so -60
//   is Saturday 23:59.
// The result always lies in 0 .. weekLength - 1.
std::int32_t toWeekTime(std::int64_t v);

// Whether t lies in the window from .. until. from < until: from <= t < until.
// Otherwise the window runs over the end of the week: t < until or t >= from;
// from == until is the whole week.
bool inTimeWindow(std::int32_t t, std::int32_t from, std::int32_t until);

// "Sun" .. "Sat". A day of 7 or more is a program error: the check
// "w<_WeekDay" fails and the program stops.
std::ostream& weekdayName(std::ostream& os, unsigned day);

// "Mon 08:05": the weekday, a blank, hour and minute with two digits each.
// The stream's fill and flags are left as they were.
std::ostream& putWeekTime(std::ostream& os, std::int32_t t);

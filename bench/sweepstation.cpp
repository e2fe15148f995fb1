/*
 * Builds a fixed station state and encodes its opening run of groups. sweepGroups starts from the
 * state of sweepState and changes only its clock from group to group, so the output depends on n
 * alone and not on the time of day.
 */
#include "bench/sweepstation.h"

#include <algorithm>
#include <chrono>

#include "rds/groupclock.h"
#include "rds/groupencoder.h"

rds::RdsState sweepState()
{
    rds::RdsState s;
    s.pi = 0xC201;
    s.pty = 10;
    s.tp = true;
    s.music = true;
    s.di = 1;
    rds::PsField ps;
    const char name[] = "RDS TEST";
    // Copies the eight characters without the terminating NUL.
    std::copy(name, name + 8, ps.begin());
    s.psFields = {ps};
    s.afCodes = {1, 100, 204, 50};
    s.radioText = "THE NOISE AND OFFSET SWEEP OF OUR RECEIVER";
    s.clock = {2026, 3, 1, 11, 59, 40};
    s.clockValid = true;
    s.localOffset = 2;
    return s;
}

std::vector<rds::Group> sweepGroups(std::size_t n)
{
    namespace chr = std::chrono;
    rds::RdsState s = sweepState();
    // The local time stands in a sys_seconds just for its calendar arithmetic; no zone is applied.
    const chr::sys_seconds start = chr::sys_days{chr::year{s.clock.year} / chr::month{static_cast<unsigned>(s.clock.month)} / chr::day{static_cast<unsigned>(s.clock.day)}} +
                                   chr::hours{s.clock.hour} + chr::minutes{s.clock.minute} +
                                   chr::seconds{s.clock.second};
    // One encoder serves the whole run, so what it keeps between groups carries over.
    rds::GroupEncoder e;
    std::vector<rds::Group> groups;
    for (std::size_t k = 0; k < n; ++k) {
        // Counted from start each time, so rounding down to whole seconds never adds up: a group
        // beginning 20.3 s in gets 12:00:00.
        const chr::sys_seconds now = start + chr::duration_cast<chr::seconds>(chr::nanoseconds{rds::groupStartNs(k)});
        const chr::sys_days day = chr::floor<chr::days>(now);
        const chr::year_month_day date{day};
        const chr::hh_mm_ss<chr::seconds> time{now - day};
        s.clock = {int(date.year()), static_cast<int>(unsigned(date.month())), static_cast<int>(unsigned(date.day())),
                   static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                   static_cast<int>(time.seconds().count())};
        groups.push_back(e.next(s));
    }
    return groups;
}

// FaultRecord; see faultrecord.h.
#include "coder/faultrecord.h"

#include <algorithm>
#include <cstdio>

void FaultRecord::toggle(std::int64_t now, std::uint32_t polls)
{
    // Faults start switched on, so the first toggle is a stop.
    on = !on;
    if (!on) {
        ++stops;
        recovering = true;
        offAt = now;
        pollsAtOff = polls;
    } else {
        recovering = false;  // struck again before it was back
    }
}

void FaultRecord::afterByte(bool faulted, std::uint32_t pollsBefore, const CoderCounters& c, std::int64_t now)
{
    if (faulted)
        ++faultedExchanges;
    // Without the poll count test, a link state 1 left from an earlier poll could end the recovery
    // at once.
    if (c.polls == pollsBefore || !recovering || c.lastLinkState != 1)
        return;
    recovering = false;
    ++recoveries;
    // The poll that ends the recovery is not counted: 10 polls at the switch and 12 now give 1.
    lastPolls = c.polls - pollsAtOff - 1;
    // Whole milliseconds, rounded down: 1,999,999 ns gives 1.
    lastMs = (now - offAt) / 1'000'000;
    maxPolls = std::max(maxPolls, lastPolls);
    maxMs = std::max(maxMs, lastMs);
}

std::string FaultRecord::statsLines() const
{
    char buf[512];
    // The casts match %lld, as std::int64_t is plain long on some platforms.
    std::snprintf(buf, sizeof buf,
                  "faulted-exchanges %u\nfaults-on %d\nfault-stops %u\nrecoveries %u\n"
                  "recovering %d\nrecovery-polls-last %u\nrecovery-polls-max %u\n"
                  "recovery-ms-last %lld\nrecovery-ms-max %lld\n",
                  faultedExchanges, on ? 1 : 0, stops, recoveries, recovering ? 1 : 0, lastPolls, maxPolls,
                  static_cast<long long>(lastMs), static_cast<long long>(maxMs));
    return buf;
}

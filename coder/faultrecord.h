// FaultRecord: how q47sim's --fault faults went, for its --stats: what
// struck the PC, and how the link came back each time they were switched
// off (SIGUSR2).
//
// A recovery ends with the first poll that carries link state 1: the PC's
// cycle before it completed. Its polls are the ones answered between the
// switch and that poll; a PC that recovers within one cycle needs at most
// one. Times are CLOCK_MONOTONIC nanoseconds, passed in. A plain value.
#pragma once
#include <cstdint>
#include <string>

#include "coder/codermodel.h"

struct FaultRecord {
    bool on = true;                    // the --fault faults strike
    std::uint32_t faultedExchanges = 0;  // exchanges with at least one fault
    std::uint32_t stops = 0;           // times they were switched off
    std::uint32_t recoveries = 0;      // of those, recovered since
    bool recovering = false;           // switched off, no state-1 poll yet
    std::int64_t offAt = 0;            // ns, when they were last switched off
    std::uint32_t pollsAtOff = 0;
    std::uint32_t lastPolls = 0, maxPolls = 0;
    std::int64_t lastMs = 0, maxMs = 0;

    // The faults switched off (a recovery begins) or on again (one that
    // had not ended is given up), with the polls answered so far.
    void toggle(std::int64_t now, std::uint32_t polls);
    // After each byte from the PC: an exchange that a fault struck (faulted),
    // and the end of a recovery (a new poll, pollsBefore being the count
    // before the byte).
    void afterByte(bool faulted, std::uint32_t pollsBefore, const CoderCounters& c, std::int64_t now);
    // The stats file's lines, "faulted-exchanges N" to "recovery-ms-max N".
    std::string statsLines() const;
};

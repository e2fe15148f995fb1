// StatsFile: q47sim's --stats FILE, the counters that scripts and tests read
// while it runs: the coder's polls, commands, bad frames and faults, the
// fault record, the air notes, each output's dropped bytes and failure.
//
// The file is rewritten whole each time, through a temporary file beside it
// renamed over it, so that a reader never sees half of it. It is rewritten
// when what it shows (StatsKey) has changed, at most four times a second: a
// file costs more than a poll. Its mode is 0666 less the umask.
//
// Failure: a write that fails is told on standard error the first time,
// counted in "stats-failed N", and tried again at the next change.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <sys/types.h>

#include "coder/airnotes.h"
#include "coder/codermodel.h"

// What the stats file shows; it is rewritten when this changes.
struct StatsKey {
    std::uint32_t polls, pollsState1, commands, badFrames, faultedExchanges, stops, recoveries;
    std::uint16_t linkState;
    bool silent, faultsOn;
    AirNotes notes;
    std::uint64_t dropped;  // by every output, the stats file's own failed writes too
    int failures;
    bool operator==(const StatsKey&) const = default;
};

// The lines "polls N" to "faults N": the coder's counters, whether it is
// silent, and how often each fault fired and all of them together.
std::string coderStatsLines(const CoderModel& coder, bool silent);
// The lines "clock-set 0|1" to "chars-not-in-rds-table N" (coder/airnotes.h).
std::string airNotesStatsLines(const AirNotes& n);
// How often the coder's faults have fired, all of them together.
std::uint32_t faultsFired(const CoderModel& coder);

class StatsFile {
public:
    // path empty: no stats file; every call then does nothing.
    explicit StatsFile(std::string path);

    bool enabled() const { return !path_.empty(); }
    // Writes text and the line "stats-failed N" now. Returns "" or what failed.
    std::string write(const std::string& text);
    // Failed writes so far.
    std::uint32_t failed() const { return failed_; }

    // Times are CLOCK_MONOTONIC ns. Whether a file showing key is due at now:
    // none was written by wrote() yet, or key has changed and the pause
    // after the last one is over.
    bool due(std::int64_t now, const StatsKey& key) const;
    // A file showing key was written at now.
    void wrote(std::int64_t now, const StatsKey& key);
    // When the loop must wake to write key, should no wake come anyway a
    // little after the pause; the largest time when key is what the file shows.
    std::int64_t wakeAt(const StatsKey& key) const;

private:
    static constexpr std::int64_t pauseNs = 250'000'000;
    static constexpr std::int64_t graceNs = 100'000'000;

    std::string path_;
    mode_t mode_ = 0644;
    std::uint32_t failed_ = 0;
    StatsKey written_{};
    bool everWritten_ = false;
    std::int64_t nextAt_ = 0;
};

// Q47SimServer: q47sim's loop. Feeds the PC's bytes from the pty's master to
// the coder model, and the model's answer back, at the pace of the line;
// keeps the air outputs, the --commands log and the stats file up to date;
// acts on the signals (coder/q47simsignals.h).
//
// Line pace (the default) times both directions as on a 9600 baud 8E2
// line: the PC's characters, which a pty hands over in one burst, count as
// complete 1.25 ms apart (the first one 1.25 ms after it came), and the
// answer's characters are complete 1.25 ms apart after the frame's end. So
// a program sees the cycle times of a real line. They go out in runs of up
// to sendRun characters, each run once its last character is complete: one
// wake-up and one write() a run instead of one a character, and no run
// longer than a small part of the program's 2-tick byte time-out.
//
// The loop sleeps in ppoll until the PC's bytes arrive or the model's next
// deadline (the end of the next answer run, its clock, the stats file): no
// busy waiting, no sleeps. A master that reports a hang-up (no slave open)
// is looked at again 100 ms later.
//
// Ownership: the options, the master descriptor, the command log and the
// air outputs belong to the caller and must outlive the server. Bytes the
// master does not take (nobody reads, no slave) are lost, as on a line.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "coder/airnotes.h"
#include "coder/codermodel.h"
#include "coder/faultrecord.h"
#include "coder/outputfile.h"
#include "coder/q47simair.h"
#include "coder/q47simoptions.h"
#include "coder/statsfile.h"

class Q47SimServer {
public:
    Q47SimServer(const Q47SimOptions& o, int master, OutputFile& commandLog, AirOutputs& air);

    // Writes the stats file (if --stats names one); "" or what failed.
    // Told on standard error once; counted in the file when a later write
    // gets through.
    std::string writeStats();
    // Serves until a stop signal, then writes the stats a last time. Returns
    // the exit status.
    int run();

private:
    static constexpr std::size_t sendRun = 16;  // 20 ms of line time

    std::int64_t sendAt() const;
    std::int64_t runDoneAt() const;
    std::int64_t nextWakeAt(std::int64_t now) const;
    void takeSignals(std::int64_t now);
    void step(std::int64_t now);
    void sendDue(std::int64_t now);
    void readInput(std::int64_t now);
    void receive(std::uint8_t byte, std::int64_t now);
    void toggleSilence();
    void toggleFaults(std::int64_t now);
    void applyRates();
    void noteChanges();
    StatsKey key() const;

    const Q47SimOptions& options_;
    int master_;
    CoderModel coder_;
    AirOutputs& air_;
    std::array<double, faultCount> rates_{};  // the --fault rates
    bool silent_ = false;
    FaultRecord record_;
    StatsFile stats_;
    std::int64_t lastSentAt_ = 0;
    std::int64_t lastInAt_ = 0;   // when the PC's latest character was complete on the line
    std::int64_t modelTime_ = 0;  // the latest time given to the model
    std::int64_t masterQuietUntil_ = 0;  // after a hang-up: don't poll the master until then
    OutputFile& commandLog_;             // --commands, if open
    std::uint32_t commandsLogged_ = 0;
    AirNotes notes_;
    std::uint32_t notesAtCommand_ = 0;   // the command count the notes were made at
};

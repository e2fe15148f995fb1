// OnAir: what the simulated coder broadcasts, on the RDS group clock.
//
// Group k of the coder's life begins groupStartNs(k) after the model's
// first tick (1187.5 bit/s, 104 bits a group). advance() makes every group
// that has begun by then, from the coder's state at its start (the RTC
// moved on to that instant), and hands it to the listener with the signal
// settings of that moment. The PS field on the air is the encoder's: the
// coder's state follows it (currentPs, psIndex), which is what the coder
// reports to the PC as the name on the air.
//
// The listener is the caller's (q47sim's outputs, tests); with none, the
// groups are made and dropped, since the PS on the air still moves by them.
// After a long stop of the clock (a suspended process) only the last
// maxBacklog groups due reach the listener: the older ones are made for the
// PS's sake alone, so that no output receives hours of signal at once.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "coder/coderstate.h"
#include "rds/group.h"
#include "rds/groupencoder.h"
#include "rds/modulator.h"
#include "rds/rdsstate.h"

struct OnAirGroup {
    rds::Group group;
    rds::SignalSettings signal;  // test patterns replace the group's bits
    std::uint64_t at;            // when the group begins, ns
    std::uint64_t index;         // its number in the coder's life
};

// The coder's state as RDS carries it, with the PS fields of its sequence
// (CoderState::psSequence) and the RTC as given, nanosecond ns into its
// second. The local time difference counts half hours (RDS's unit: 2 is
// UTC+1 h); the A/B flag chooses the radiotext on the air. The texts go in
// the RDS character table (rds/rdscharset.h); a clock the PC never set
// sends no clock time.
rds::RdsState rdsStateOf(const CoderState& s, const std::vector<PsName>& fields, const CoderClock& clock, int ns);
// Amplitude, phase word, and the test codes 7, 8, 9 as Test00, Test11, Test01.
rds::SignalSettings signalSettingsOf(const CoderState& s);

class OnAir {
public:
    using Listener = std::function<void(const OnAirGroup&)>;
    static constexpr std::uint64_t maxBacklog = 114;  // 10 s of groups

    void setListener(Listener l) { listener_ = std::move(l); }

    // Group 0 begins at now; calls before it do nothing.
    void start(std::uint64_t now);
    bool started() const { return started_; }

    // Makes the groups that have begun by now. The RTC read secondAt_ at
    // secondAt (each group sees it moved on by whole seconds). Returns
    // whether the PS field on the air changed.
    bool advance(std::uint64_t now, CoderState& state, CoderVariant variant, std::uint64_t secondAt);
    // The PS sequence starts again (new names or texts): see GroupEncoder.
    void restartPs() { encoder_.restartPs(); }

    std::uint64_t nextGroupAt() const;
    // When the group that brings the next PS field begins, if it moves.
    std::optional<std::uint64_t> nextPsChangeAt(const CoderState& state, CoderVariant variant) const;
    std::uint64_t groupsSent() const { return encoder_.groupsSent(); }

private:
    rds::GroupEncoder encoder_;
    Listener listener_;
    bool started_ = false;
    std::uint64_t startAt_ = 0;
};

// CoderModel: the simulated RDS coder at the far end of the line, as a
// byte-level state machine. It knows nothing of ptys, termios or UARTs: the
// layer that attaches it to a line feeds it the PC's bytes and takes its
// answer bytes out, at the line's pace (9600 baud 8E2, 1.25 ms a character).
//
// Time base: every time argument is nanoseconds of a monotonic clock
// (CLOCK_MONOTONIC in the programs, any increasing count in tests); only
// differences matter. It must not go backwards.
//
// The exchange: the model reads the PC's frames (FrameReader). A frame whose
// check blocks are right is answered; a damaged one is not answered and not
// applied. A poll (item 0 with link state 1 or 2) is answered with a reply
// sequence: after link state 2 (the PC starts, or lost a cycle) every item of
// the coder's state, after link state 1 only what changed since the previous
// report (what a command set, the current PS as it moves, the status once a
// second), always ending with the end item. Any other frame is a command: it
// is acknowledged with its frame check block and applied (commandapplier.h).
//
// The answer becomes available as soon as the frame's last byte is in: each
// output byte carries its earliest send time, normally the time of that last
// byte, and the line layer sends the bytes in order, none before its time.
// Half duplex: a byte from the PC while an answer is still queued means the
// PC has taken the line back (it abandoned the exchange), so the unsent rest
// is dropped; pcTurnedToTransmit() says the same from the modem lines.
//
// Faults (faults.h) are decided once per exchange, when the answer is made.
// Nothing here throws or blocks; every input is accepted.
//
// Attaching it to a line (the `sim` line of pc/, q47sim's pty loop): hand
// every byte from the PC to receive(), with its line status where the line
// has one; call tick() whenever time has passed; send the front output byte
// when the line is free and its notBefore has come, one character time
// (charTimeNs) apart, and pop it. Sleep no longer than until the earliest of
// nextTickAt(), the front byte's notBefore and the next character slot.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "coder/coderstate.h"
#include "coder/faults.h"
#include "coder/framereader.h"
#include "coder/onair.h"

// Line status bits of an output byte, as the PC's UART shows them in its LSR.
inline constexpr std::uint8_t lineParityError = 0x04;
inline constexpr std::uint8_t lineFramingError = 0x08;

struct OutByte {
    std::uint8_t value;
    std::uint8_t lineStatus;  // 0, or lineParityError / lineFramingError
    std::uint64_t notBefore;  // earliest send time, ns
};

struct CoderCounters {
    std::uint32_t polls = 0;        // polls answered (or silenced by a fault)
    std::uint32_t pollsState1 = 0;  // of those, polls with link state 1 (the PC's cycle went well)
    std::uint32_t pollsState2 = 0;  // of those, polls with link state 2 (start, or a lost cycle)
    std::uint16_t lastLinkState = 0;  // link state of the latest poll; 0 before the first
    std::uint32_t commands = 0;     // commands acknowledged, applied or not
    std::uint32_t ignored = 0;      // of those, commands that changed nothing
    std::uint32_t badFrames = 0;    // frames whose frame check block was wrong
    std::array<std::uint32_t, faultCount> faults{};  // how often each fired
};

class CoderModel {
public:
    // One character at 9600 baud with 8 data bits, parity and 2 stop bits.
    static constexpr std::uint64_t charTimeNs = 1'250'000;

    explicit CoderModel(CoderVariant variant = CoderVariant::q47, std::uint32_t seed = 1);

    // One byte from the PC; lineStatus non-zero if it came with a line error.
    void receive(std::uint8_t byte, std::uint64_t now, std::uint8_t lineStatus = 0);
    // The PC raised RTS: it sends now, so stop answering and listen.
    void pcTurnedToTransmit(std::uint64_t now);
    // Advance the clock-driven state: the groups on the air (and with them
    // the PS field), the RTC.
    void tick(std::uint64_t now);
    // When tick() next has something to do (never later than a second on).
    std::uint64_t nextTickAt() const;

    // The answer, in line order. The caller sends the front byte no earlier
    // than its notBefore and then pops it.
    const std::deque<OutByte>& output() const { return output_; }
    bool hasOutput() const { return !output_.empty(); }
    OutByte popOutput();

    CoderVariant variant() const { return variant_; }
    // The state may be changed directly (training, tests); a change shows in
    // the next full report, or in the next changes-only report after
    // markChanged.
    CoderState& state() { return state_; }
    const CoderState& state() const { return state_; }
    void markChanged(Report r) { changed_.set(reportIndex(r)); }
    const ReportSet& changed() const { return changed_; }
    // Reports that go out in every reply, changed or not, as some coders do.
    ReportSet alwaysReported;

    // What the coder broadcasts (its RDS groups), on the model's clock.
    OnAir& onAir() { return onAir_; }
    const OnAir& onAir() const { return onAir_; }

    FaultConfig& faults() { return faults_; }
    const CoderCounters& counters() const { return counters_; }
    // The payload of the latest command frame acknowledged (not a poll).
    const std::vector<std::uint8_t>& lastCommand() const { return lastCommand_; }

private:
    void start(std::uint64_t now);
    void frameComplete(std::uint64_t now);
    bool fires(Fault f);
    void queueAnswer(std::vector<std::uint8_t> bytes, std::uint64_t now);

    CoderVariant variant_;
    CoderState state_;
    ReportSet changed_;
    FrameReader reader_;
    FaultConfig faults_;
    CoderCounters counters_;
    std::mt19937 rng_;
    std::deque<OutByte> output_;
    OnAir onAir_;
    std::vector<std::uint8_t> lastCommand_;

    bool started_ = false;
    std::uint64_t secondAt_ = 0;  // start of the RTC's current second
};

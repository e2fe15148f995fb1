// The simulated coder's fault triggers: every way it can misbehave on the
// line, named in one place so that each link test can ask for exactly one.
//
// A trigger fires for an exchange (one PC frame and the coder's answer to it)
// either on demand, through a one-shot request that the next exchange it
// applies to consumes, or at random, with a probability per exchange drawn
// from the model's seeded generator (the same seed gives the same faults).
//
// Which exchanges a fault applies to:
//   silence, corruptByte, parityError, framingError, slowByte, garbage:
//                                     any answer (acknowledgement or reply)
//   wrongAck:                         the acknowledgement of a command frame
//   unknownItem, oversizedLength:     the reply sequence to a poll
// A one-shot request waits for the first exchange that the fault applies to.
// A frame that arrives damaged gets no answer at all and consumes nothing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

enum class Fault : std::uint8_t {
    silence,          // no answer at all: the cable is pulled for one exchange
    corruptByte,      // one byte of the answer flipped in some bits, no error flag
    parityError,      // one byte of the answer arrives with a parity error
    framingError,     // one byte of the answer arrives with a framing error
    wrongAck,         // the acknowledgement differs from the frame check block
    unknownItem,      // the reply opens with an item code outside the item table
    oversizedLength,  // the reply opens with an AF list longer than 1024 codes
    slowByte,         // one byte of the answer comes later than any time-out
    garbage,          // the answer is replaced by random bytes
};

inline constexpr std::size_t faultCount = 9;

// Printable names, for test output and q47sim's command line.
inline constexpr std::array<const char*, faultCount> faultNames{
    "silence",      "corrupt-byte",     "parity-error", "framing-error", "wrong-ack",
    "unknown-item", "oversized-length", "slow-byte",    "garbage",
};

inline const char* faultName(Fault f) { return faultNames[static_cast<std::size_t>(f)]; }

struct FaultTrigger {
    double rate = 0.0;  // probability per exchange, 0 (never) .. 1 (every one)
    bool once = false;  // fire at the next exchange this fault applies to
};

struct FaultConfig {
    std::array<FaultTrigger, faultCount> triggers{};

    // How late a slowByte fault's byte comes, beyond its turn at 1.25 ms a
    // character. 3 s outlasts both the PC's 2-tick reply time-out and its
    // 50-tick acknowledgement time-out (at most 2.8 s).
    std::uint64_t slowDelayNs = 3'000'000'000;

    FaultTrigger& operator[](Fault f) { return triggers[static_cast<std::size_t>(f)]; }
    const FaultTrigger& operator[](Fault f) const { return triggers[static_cast<std::size_t>(f)]; }

    void requestOnce(Fault f) { (*this)[f].once = true; }
    void setRate(Fault f, double rate) { (*this)[f].rate = rate; }
    void clear() { triggers = {}; }
};

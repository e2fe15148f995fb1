// Receiver: groups into what a radio shows.
//
// Only intact blocks are used, and a field is shown only once it is whole:
// the PS when its four segments came in order (0, 1, 2, 3) without a gap,
// the radiotext when its segments from 0 up to the one with the 0x0D (or
// all 16) came in since the A/B bit last changed, the AF list when all the
// frequencies its count code announced came in, the decoder information
// when all four of its bits did. So a detected error delays a field, and
// never shows as one. What was shown stays until the next whole value.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rds/group.h"

namespace rds {

struct AfFrequency {
    bool lfmf = false;      // an LF/MF frequency (after code 250)
    std::uint8_t code = 0;  // 1..204
    bool operator==(const AfFrequency&) const = default;
};

// "87.6 MHz" for VHF code 1; "531 kHz" for LF/MF code 16, "153 kHz" for 1.
std::string afText(const AfFrequency& f);

struct ClockTime {
    int year = 0, month = 0, day = 0;  // local date
    int hour = 0, minute = 0;          // local time
    int offset = 0;                    // local time difference, half hours
    int utcHour = 0, utcMinute = 0;
    bool operator==(const ClockTime&) const = default;
};

struct ReceiverView {
    std::optional<std::uint16_t> pi;
    std::optional<std::string> ps;         // 8 characters
    std::optional<std::string> radioText;  // up to the 0x0D, at most 64 characters
    std::optional<int> pty;
    std::optional<bool> tp, ta, music;
    std::optional<std::uint8_t> di;        // d0 in bit 0
    std::optional<std::vector<AfFrequency>> af;
    std::optional<ClockTime> clock;
    bool operator==(const ReceiverView&) const = default;
};

struct ReceiverCounts {
    std::array<std::uint64_t, 32> byType{};  // by group type index (0A = 0, 0B = 1, ...)
    std::uint64_t groups = 0;                // groups whose type was known
    std::uint64_t incomplete = 0;            // groups that missed a block
};

class Receiver {
public:
    void take(const Group& g);
    const ReceiverView& view() const { return view_; }
    const ReceiverCounts& counts() const { return counts_; }

private:
    void group0(const Group& g);
    void group2(const Group& g);
    void group4(const Group& g);
    void afPair(std::uint8_t a, std::uint8_t b);

    ReceiverView view_;
    ReceiverCounts counts_;

    std::array<std::uint8_t, 8> ps_{};
    int psNext_ = -1;  // the segment that must come next, -1: wait for segment 0

    std::array<std::uint8_t, 64> rt_{};
    std::uint32_t rtSegments_ = 0;
    std::optional<bool> rtAB_;

    std::uint8_t diBits_ = 0;
    std::uint8_t diSeen_ = 0;

    bool afCollecting_ = false;
    int afCount_ = 0;
    std::vector<AfFrequency> af_;
};

}  // namespace rds

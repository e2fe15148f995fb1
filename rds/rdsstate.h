// What the RDS encoder broadcasts: a coder's settings as RDS sees them.
//
// A plain value, filled by the caller before every group (the coder fills it
// from its own state); the encoder reads it and keeps nothing of it but what
// it needs to notice a change (the radiotext on the air, the minute).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rds {

using PsField = std::array<std::uint8_t, 8>;

// A local date and time, as a coder's real-time clock keeps it.
struct RdsClock {
    int year = 2000;  // full year
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int nanosecond = 0;  // how far into the second, 0..999999999
    bool operator==(const RdsClock&) const = default;
};

struct RdsState {
    std::uint16_t pi = 0;
    std::uint8_t pty = 0;  // 0..31
    bool tp = false;
    bool ta = false;
    bool music = true;
    std::uint8_t di = 0;  // d0 (stereo) in bit 0 .. d3 (dynamic PTY) in bit 3

    // The PS fields in the order they go on the air, and how many groups
    // each stays there (0: the one on the air stays).
    std::vector<PsField> psFields;
    std::uint16_t psGroups = 0;

    // The coder's AF list as its operator made it (see afmethoda.h).
    std::vector<std::uint8_t> afCodes;

    // The radiotext on the air, up to 64 characters; trailing blanks do not
    // count, so "NEWS" and "NEWS" padded to 32 are the same text.
    std::string radioText;

    // The clock as it reads when the group begins, and the local time
    // difference in half hours (local time is UTC plus the difference). No
    // clock time goes out while clockValid is false: a coder whose clock was
    // never set sends none.
    RdsClock clock;
    bool clockValid = false;
    int localOffset = 0;
};

}  // namespace rds

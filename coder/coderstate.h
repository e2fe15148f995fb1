// The simulated coder's settings and read-outs, and the bookkeeping of what
// has changed since the coder last reported.
//
// CoderState is a plain value: the command applier writes it, the reply
// builder reads it, the model's clock advances it. Defaults are those of a
// coder fresh from the factory, with a running DSP and a couple of PS names
// on the air so that a newly started program has something to show.
#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/codervalues.h"

#include "rds/groupclock.h"

enum class CoderVariant : std::uint8_t {
    q47,      // the standard coder
    q47vrt2,  // adds the scheduled PS text list (items 6, 7 and 240..255)
};

// The reports a coder can send, in the order in which a reply sequence
// carries them. Each stands for one item (or one pair of items that share a
// setting, like TP off/on).
enum class Report : std::uint8_t {
    pi,            // item 3
    tp,            // items 16, 17
    ta,            // items 18, 19
    musicSpeech,   // items 20, 21
    pty,           // items 256..287
    di,            // items 160..175
    localTime,     // item 4
    afList,        // item 1
    textA,         // item 22 or 24
    textB,         // item 23 or 25
    abFlag,        // items 26, 27
    psList,        // extended 11, list form (only while names are stored)
    psGroups,      // extended 11, count 0 form
    currentPs,     // item 2
    amplitude,     // extended 4
    phase,         // extended 5
    status,        // extended 3
    scheduleInfo,  // item 6 (Q47VRT2)
    scheduleList,  // item 7 (Q47VRT2)
    registers,     // items 240..255 (Q47VRT2)
};

inline constexpr std::size_t reportCount = 20;
using ReportSet = std::bitset<reportCount>;

inline std::size_t reportIndex(Report r) { return static_cast<std::size_t>(r); }

// The coder's real-time clock as the PC sets it and the status reports it.
struct CoderClock {
    std::uint8_t seconds = 0;
    std::uint8_t minutes = 0;
    std::uint8_t hours = 0;
    std::uint8_t day = 1;     // day of month, 1..31
    std::uint8_t month = 0;   // 0 for January
    std::uint8_t year = 100;  // years since 1900
    std::uint8_t weekday = 6; // 0 for Sunday; 1 January 2000 was a Saturday

    // A valid date and time (month 0..11, the day exists in that month,
    // hours 0..23, minutes and seconds 0..59). The weekday is not judged.
    bool valid() const;
    // Move on by the given number of seconds, carrying into the date; the
    // weekday is recomputed. Requires valid().
    void advance(std::uint32_t seconds);
    bool operator==(const CoderClock&) const = default;
};

using PsName = std::array<std::uint8_t, 8>;

// Rotating the PS field: one change every psGroups RDS groups (1187.5 bit/s,
// 104 bits a group). A new sequence, or a held field released, moves on at
// most this long after the event (coder/onair.h).
inline constexpr std::uint64_t psChangeNs(std::uint16_t groups)
{
    return rds::groupsNs(groups);
}

struct CoderState {
    std::uint16_t pi = 0xD3A1;
    bool tp = false;
    bool ta = false;
    bool music = true;
    std::uint8_t pty = 10;       // 0..31
    std::uint8_t di = 0x1;       // d0 (stereo) in bit 0
    std::int16_t localTime = 0;  // the PC passes it through untouched
    std::vector<std::uint8_t> afCodes;  // up to 1024 codes, as the PC sent them

    // Radiotexts: 32 or 64 characters each, as last sent (items 22..25); a
    // text of another length is reported blank-padded or cut to 32 or 64.
    std::string textA = std::string(64, ' ');
    std::string textB = std::string(64, ' ');
    bool abFlag = false;  // false: A, true: B

    // PS names in the order they go on the air: the names the PC enabled,
    // packed (0..8 of them).
    std::vector<PsName> psNames;
    std::uint16_t psGroups = 40;  // 0 holds the current PS where it is

    // The PS field now on the air, and where in its sequence it stands.
    PsName currentPs{};
    std::size_t psIndex = 0;

    std::uint16_t amplitude = 2000;  // 0.5 mV peak-to-peak per unit
    std::uint16_t phase = codervalue::phaseZero;  // 0 degrees; codervalue::phaseTurn counts a turn
    std::uint16_t testSignal = 0;    // 0 or the last test code, 7..9; 10 ends it

    // Hardware status (extended reply 3).
    std::uint16_t unlockCount = 0;
    std::uint16_t tpuDifference = 0;
    std::uint32_t dspReboots = 0;
    bool dspRunning = true;
    bool externalSync = false;
    CoderClock clock;
    // Whether the PC has set the clock since the coder started: until then
    // it runs from the factory's 2000-01-01 and no clock time goes on the air.
    bool clockSet = false;

    // Q47VRT2: the scheduled PS texts, NUL-terminated one after another, as
    // the PC sent them (item 7, at most 2048 bytes), and the words reported
    // under items 240..255.
    std::vector<std::uint8_t> scheduleTexts;
    std::array<std::uint16_t, 16> registers{0x0100};  // 240: firmware 1.00; the rest 0

    CoderState();

    // The 8-character PS fields the coder cycles through: the scheduled texts
    // cut into pieces of 8 (Q47VRT2, while the list is not empty), else the
    // PS names. Empty when there is nothing to show.
    std::vector<PsName> psSequence(CoderVariant variant) const;
    // The number of non-empty scheduled texts.
    std::uint16_t scheduleTextCount() const;
    // Put the first field of the sequence on the air (after the names or
    // the list changed). Returns whether the field on the air changed.
    bool restartPs(CoderVariant variant);
    // Move to the next field of the sequence; returns whether it changed.
    bool nextPs(CoderVariant variant);
};

PsName makePsName(const char* text);  // up to 8 characters, padded with blanks

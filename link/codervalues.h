// What the coder can carry, and how its values read: one place for the
// windows, the command set and the coder model. The coder's units are its
// own: an amplitude word of 0.5 mV peak-to-peak a unit, a phase word of 220
// counts a turn with 1760 at 0 degrees, the local time difference in half
// hours; AF codes as RDS has them.
//
// Pure: constants and conversions, no state. Texts are for the status line
// and the command channel's answers.
#pragma once
#include <cstdint>
#include <string>

namespace codervalue {

// Amplitude: 0..4095 units of 0.5 mV peak-to-peak.
inline constexpr std::uint16_t amplitudeMax = 4095;

// Phase: the word of 0 degrees, the words a turn, and the span around 0
// degrees within which the coder's reports are valid (about +-998 degrees).
inline constexpr std::uint16_t phaseZero = 1760;
inline constexpr int phaseTurn = 220;
inline constexpr int phaseQuarterTurn = phaseTurn / 4;  // "Phase 90": 55 words
inline constexpr int phaseHalfTurn = phaseTurn / 2;     // "Phase 180": 110 words
inline constexpr int phaseValidSpan = 610;
inline constexpr int phaseDegreesMax = 998;             // whole degrees within the span

// The word for d degrees, rounded to the nearest; the degrees of a word, as
// a signed difference from 0 degrees (fractional), and rounded to whole
// (held within 16 bits for a word far outside the valid span).
std::uint16_t phaseWord(int degrees);
double phaseDegreesExact(std::uint16_t word);
std::int16_t phaseDegrees(std::uint16_t word);
// Whether a word lies within the span the coder reports as valid.
bool phaseWordValid(int word);

// Local time difference in half hours: UTC-12:00 to UTC+14:00.
inline constexpr int ltdMin = -24;
inline constexpr int ltdMax = 28;
// "UTC+1:00" for 2, "UTC-12:00" for -24; "" outside ltdMin..ltdMax.
std::string utcOffsetText(long long halfHours);

// AF codes (EN 50067): 1..204 the VHF frequencies 87.6..107.9 MHz, 205 the
// filler, 224 + n a list of n frequencies, 250 an LF/MF frequency follows
// (1..15 long wave 153..279 kHz, 16..135 medium wave 531..1602 kHz, 9 kHz
// apart), and the three offsets of our own, 253..255 (+25, +50, +75 kHz on
// the next frequency), which the coder takes like any other code.
inline constexpr int afLastVhf = 204;
inline constexpr int afFiller = 205;
inline constexpr int afFirstCount = 224;
inline constexpr int afMaxFrequencies = 25;  // a list of one RDS AF group sequence
inline constexpr int afLastCount = afFirstCount + afMaxFrequencies;
inline constexpr int afLfMf = 250;
inline constexpr int afLastLfMf = 135;       // 1602 kHz
inline constexpr int afPlus25 = 253;
inline constexpr int afPlus50 = 254;
inline constexpr int afPlus75 = 255;

// The kHz of an LF/MF code (1..afLastLfMf); the tenths of MHz above 87.5 of
// a VHF code are the code itself.
int lfMfKhz(int code);

// What the operator types for an AF entry: a code in decimal (0..255), a VHF
// frequency in MHz with its decimal point (87.6 .. 107.9, 0.1 MHz steps), or
// an LF/MF frequency in kHz with a k (153 .. 279 and 531 .. 1602, 9 kHz
// apart).
struct AfEntry {
    enum class Kind { none, code, vhf, lfmf };
    Kind kind = Kind::none;  // none: the text is empty or not complete yet
    std::int16_t code = -1;  // the code it stands for, -1 for none
};

// Reads text as typed so far. False when no code or frequency begins so
// (the key that made it must be refused); problem then says why ("87.5 MHz:
// FM runs 87.6-107.9 MHz in 0.1 MHz steps").
bool readAfEntry(const char* text, AfEntry& entry, std::string& problem);

// Whether the coder can put the list on the air, and if not, why: every
// code an AF code (a VHF frequency, a filler, a count, LF/MF followed by an
// LF/MF frequency, an offset), and at most afMaxFrequencies frequencies.
// "" when it can.
std::string afListProblem(const std::uint8_t* codes, std::uint16_t count);

// The programme types as the programs name them: 0..15 and 31 (Alarm); the
// codes 16..30 have no name of their own ("PTY 20").
inline constexpr int ptyAlarm = 31;
std::string ptyLabel(int code);
// The code of a label (case-insensitive), or -1.
int ptyOfLabel(const std::string& label);

}  // namespace codervalue

// The command set's values, read from what a client wrote and written the
// way a client writes them: the one place for the syntax of PI, LTD, AF,
// PHASE and the texts, so that a get answers in the form a set takes.
//
// A reader returns "" and fills its result, or the reason a value is
// refused, in the words the windows' status line uses where it has them
// ("Amplitude 40952: at most 4095"). Pure: no state.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/codepage437.h"

namespace commandvalue {

// A value quoted for a reason: 'C2O1', cut after 24 bytes (on a
// character's first byte) with "...".
std::string quoted(std::string_view text);

// A decimal whole number within lo..hi; name starts the reason.
std::string readNumber(std::string_view text, const char* name, long long lo, long long hi, long long& n);
// PI: one to four hexadecimal digits.
std::string readPi(std::string_view text, std::uint16_t& pi);
std::string writePi(std::uint16_t pi);

// LTD: a sign, hours, a colon and 00 or 30 (+1:00, -4:30, +0:00; a missing
// sign is +), within UTC-12:00 .. UTC+14:00: half hours.
std::string readLtd(std::string_view text, std::int16_t& halfHours);
std::string writeLtd(std::int16_t halfHours);

// A text for the coder: UTF-8 to code page 437, at most most characters.
// name starts the reason ("RT", "PS3").
std::string readText(std::string_view utf8, const char* name, std::size_t most, std::string& cp437);
// A reported CP437 text as UTF-8, without the blanks it was padded with at
// its end.
std::string writeText(std::string_view cp437);

// AF: frequencies as people write them, separated by commas: 87.6 (MHz, FM)
// or 531k (kHz, LF/MF); blanks around each are allowed, no frequency twice,
// at most 25. The list the coder gets is the one it puts on the air as it
// stands (method A): the count code, the FM frequencies in the order given,
// a filler to close their last pair when needed, then each LF/MF frequency
// as the pair (250, code). "AF=" alone: no alternative frequencies, the
// pair (224, 205).
std::string readAf(std::string_view text, std::vector<std::uint8_t>& codes);
// The frequencies of a coder's list in the same form; the count codes and
// fillers left out, the fine offsets as +0.025, +0.050, +0.075 and codes
// without a meaning as their number.
std::string writeAf(const std::vector<std::uint8_t>& codes);

}  // namespace commandvalue

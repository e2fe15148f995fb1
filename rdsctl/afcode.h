// AfCodeItem and writeAfCode: the one place that turns an alternative-
// frequency code into text, for the AF lists and the editor's "Entered:" line.
//
// The codes as this program reads them (the RDS AF list, extended by three
// offset codes of our own, which the coder takes like any other code):
//   0, 206..223, 251, 252  not assigned: no text at all in modes Code and Hz
//   1..204                 87.6 .. 107.9 MHz in 0.1 MHz steps; right after
//                          250 an LF/MF frequency (153..279 kHz for 1..15,
//                          531 kHz on in 9 kHz steps for 16..204)
//   205                    "Filler"
//   224..249               "Num n": n = code - 224 AFs follow
//   250                    "LF/MF": an LF/MF frequency follows
//   253, 254, 255          "+0.025", "+0.050", "+0.075": the next frequency
//                          lies that many MHz higher
// Only the code right before an item (its context) changes its Hz text.
#pragma once
#include <cstdint>
#include <ostream>

struct AfCodeItem {
    std::uint8_t code;
    std::int16_t context;  // the code before it in the list, or -1 for the first item
    std::uint16_t mode;    // cmShowCode, cmShowHz, cmShowDec or cmShowHex; others act as cmShowCode
};

// Writes the text of item to stream and nothing else: no blank, no
// terminator, and no text at all for an unassigned code in modes Code and Hz
// (callers tell by the number of characters written). Mode Dec writes the
// code in decimal, Hex as 0x and lower-case digits; Hz writes 87.6M or
// 531k (the caller adds "Hz" where it wants it). The stream's own format
// settings are left as they were.
std::ostream& writeAfCode(std::ostream& stream, const AfCodeItem& item);

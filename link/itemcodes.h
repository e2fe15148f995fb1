// The coder's vocabulary: every payload, in either direction, starts with a
// 16-bit item code; item 0 is followed by a second word, the sub-code (or,
// in a command frame of four bytes, a value: the poll's link state or a
// test code). The same code names a setting when the PC sends it and when
// the coder reports it.
//
// Codes that carry a value in their low bits (TP, TA, music/speech, the A/B
// flag, the decoder information, the programme type) are named by their base
// and their range: base | value is the item, range.contains(code) tells a
// report of it apart.
#pragma once
#include <cstdint>

namespace item {

struct Range {
    std::uint16_t first;
    std::uint16_t last;
    constexpr bool contains(std::uint16_t code) const { return code >= first && code <= last; }
};

inline constexpr std::uint16_t extended = 0;       // sub-code follows; sub-code 0 ends a reply sequence
inline constexpr std::uint16_t afList = 1;         // count word, then count AF codes of 8 bits
inline constexpr std::uint16_t psOnAir = 2;        // the 8 characters of the PS field now on the air
inline constexpr std::uint16_t pi = 3;             // programme identification, one word
inline constexpr std::uint16_t localTimeDiff = 4;  // local time difference, one signed word
inline constexpr std::uint16_t spareWord = 5;      // one word that no window acts on
inline constexpr std::uint16_t scheduleInfo = 6;   // Q47VRT2: two words (texts, fields)
inline constexpr std::uint16_t psTexts = 7;        // Q47VRT2: length word, then NUL-terminated PS texts

inline constexpr std::uint16_t tp = 16;            // | 1: traffic programme on
inline constexpr Range tpRange{16, 17};
inline constexpr std::uint16_t ta = 18;            // | 1: traffic announcement on
inline constexpr Range taRange{18, 19};
inline constexpr std::uint16_t musicSpeech = 20;   // | 1: music, | 0: speech
inline constexpr Range musicSpeechRange{20, 21};
inline constexpr Range flagRange{16, 21};          // TP, TA and music/speech together

inline constexpr std::uint16_t textA32 = 22;       // radiotext A, 32 characters
inline constexpr std::uint16_t textB32 = 23;       // radiotext B, 32 characters
inline constexpr std::uint16_t textA64 = 24;       // radiotext A, 64 characters
inline constexpr std::uint16_t textB64 = 25;       // radiotext B, 64 characters
inline constexpr std::uint16_t abFlag = 26;        // | 1: text B is the one on the air
inline constexpr Range abFlagRange{26, 27};

inline constexpr std::uint16_t decoderInfo = 160;  // | d0..d3
inline constexpr Range decoderInfoRange{160, 175};
inline constexpr std::uint16_t registers = 240;    // Q47VRT2: 240..255, one word each
inline constexpr Range registerRange{240, 255};
inline constexpr std::uint16_t pty = 256;          // | programme type 0..31
inline constexpr Range ptyRange{256, 287};

// Items without payload that no window acts on; the reply reader takes them.
inline constexpr Range spareFlagsLow{48, 63};
inline constexpr Range spareFlagsMid{144, 151};
inline constexpr Range spareFlagsHigh{176, 239};

}  // namespace item

// Sub-codes of item 0.
namespace subcode {

inline constexpr std::uint16_t end = 0;          // ends the coder's reply sequence
inline constexpr std::uint16_t coderStatus = 3;  // the 16-byte hardware status record
inline constexpr std::uint16_t amplitude = 4;    // output amplitude, 0.5 mV peak-to-peak a unit
inline constexpr std::uint16_t phase = 5;        // phase word, 1760 = 0 degrees, 220 a turn
inline constexpr std::uint16_t clock = 6;        // PC to coder only: seven date and time bytes
inline constexpr std::uint16_t psNames = 11;     // PS name list, or with count 0 the groups per PS change

}  // namespace subcode

// The values that item 0 carries in a four-byte command frame.
namespace itemvalue {

inline constexpr std::uint16_t linkOk = 1;      // poll: the previous cycle completed
inline constexpr std::uint16_t linkRestart = 2; // poll: start, or the previous cycle failed
inline constexpr std::uint16_t test00 = 7;
inline constexpr std::uint16_t test11 = 8;
inline constexpr std::uint16_t test01 = 9;
inline constexpr std::uint16_t endTest = 10;

}  // namespace itemvalue

// The RDS character table (the basic table every radio knows) and the way
// to it from code page 437, in which the PC sends its texts, and back to
// Unicode for our receiver's text.
//
// The programs' screens show a text's bytes as CP437 and send them so; a
// radio reads the same bytes in the RDS table, where 0x81 is "à", not "ü".
// So the coder turns each byte into the RDS byte of the same character
// before it goes on the air ("ü" 0x81 becomes 0x99), and a receiver turns
// the RDS bytes into Unicode. The RDS table has no place for a good part of
// CP437 (box parts, most Greek letters, "^", "~", "`", the pictures of the
// control codes): such a character goes out as a space, and the caller is
// told how many did. The blanks of CP437 (0x00, shown as a space, and 0xFF,
// the no-break space) go out as spaces and are not counted.
//
// Pure tables, no state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rds {

// The character an RDS byte stands for; 0 for the control codes (0x00-0x1F:
// the end of a text 0x0D, the line feed, the code table switches) and the
// two unused places 0x7F and 0xFF.
char32_t rdsToUnicode(std::uint8_t b);

// The RDS byte of a CP437 byte's character; 0 when the RDS table lacks it.
std::uint8_t cp437ToRds(std::uint8_t c);

// Turns CP437 bytes into RDS bytes in place, a lacking character into a
// space. Returns how many were lacking.
std::size_t cp437ToRdsText(std::uint8_t* bytes, std::size_t n);
std::size_t cp437ToRdsText(std::string& text);

// RDS bytes as UTF-8; a byte with no character (see rdsToUnicode) shows as
// noCharacter.
std::string rdsToUtf8(std::string_view text, char noCharacter = '.');

}  // namespace rds

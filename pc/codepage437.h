// Code page 437, the PC's own character set: the Unicode character of every
// byte as the PC's character generator shows it (0x01-0x1F and 0x7F as their
// pictures), the way back for typed or sent text, and UTF-8 both ways. Texts
// travel to the coder as these bytes; the screens show them; the command
// channel speaks UTF-8.
//
// Pure tables: no state, nothing of the machine.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The glyph of a CP437 byte. 0x00 is shown as a space, 0xFF as NBSP.
char32_t cp437ToUnicode(std::uint8_t c);

// The CP437 byte of a character; -1 when CP437 has no such character.
// Control characters and the pictures of 0x01-0x1F/0x7F never map: typed, they
// are keys (Ctrl-letters, Backspace), not text.
int unicodeToCp437(char32_t u);

// A CP437 text as UTF-8.
std::string cp437ToUtf8(std::string_view text);
// One CP437 byte as UTF-8.
std::string cp437ToUtf8(std::uint8_t c);

// UTF-8 text as CP437 bytes. False when the text is no valid UTF-8 or holds
// a character CP437 lacks; lacking then is that character (0 for invalid
// UTF-8).
bool utf8ToCp437(std::string_view utf8, std::string& cp437, char32_t& lacking);

// What to tell a user of a character that code page 437 lacks: "The euro
// sign (U+20AC) is not in code page 437" (the ones people type most often
// by name, the others by their code point).
std::string notInCodePageText(char32_t ch);

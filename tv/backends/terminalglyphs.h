// Code page 437 on a terminal: the Unicode glyph of every CP437 byte (what a
// PC's character generator shows, 0x01-0x1F and 0x7F included), the way back
// for typed characters, and the VT100/ASCII stand-ins for terminals that are
// not UTF-8. Pure tables: no curses here, so tests can use them directly.
#pragma once
#include "tv/ttypes.h"

// The glyph of a CP437 byte. 0x00 is shown as a space, 0xFF as NBSP.
char32_t cp437ToUnicode(uchar c);

// The CP437 byte of a typed character; -1 when CP437 has no such character.
// Control characters and the pictures of 0x01-0x1F/0x7F never map: typed, they
// are keys (Ctrl-letters, Backspace), not text.
int unicodeToCp437(char32_t u);

// The VT100 alternate-character-set letter (curses acs_map index) that stands
// in for a CP437 byte on a non-UTF-8 terminal: box parts (double lines become
// single), shades, arrows, degree, plus-minus and bullet. 0: none, use
// cp437ToAscii. 0xDB (full block) has no letter: draw a reversed space.
char cp437AcsLetter(uchar c);

// A plain ASCII character that looks closest to a CP437 byte ('=' for ≡,
// '+' for corners, '#' for shades and blocks). Always printable.
char cp437ToAscii(uchar c);

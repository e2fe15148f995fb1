// Code page 437 on a terminal: the VT100/ASCII stand-ins for terminals that
// are not UTF-8, beside the code page itself (pc/codepage437.h: the Unicode
// glyph of every byte and the way back for typed characters). Pure tables:
// no curses here, so tests can use them directly.
#pragma once
#include "pc/codepage437.h"
#include "tv/ttypes.h"

// The VT100 alternate-character-set letter (curses acs_map index) that stands
// in for a CP437 byte on a non-UTF-8 terminal: box parts (double lines become
// single), shades, arrows, degree, plus-minus and bullet. 0: none, use
// cp437ToAscii. 0xDB (full block) has no letter: draw a reversed space.
char cp437AcsLetter(uchar c);

// A plain ASCII character that looks closest to a CP437 byte ('=' for ≡,
// '+' for corners, '#' for shades and blocks). Always printable.
char cp437ToAscii(uchar c);

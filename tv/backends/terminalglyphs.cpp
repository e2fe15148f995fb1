// CP437 on a terminal; see terminalglyphs.h.
#include "tv/backends/terminalglyphs.h"

#include <cstring>
#include <utility>

namespace {

// ASCII stand-ins, 16 bytes a row.
const char asciiRows[] =
    " oo*****#o#mfdd*"
    "><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#_||\""
    "aBGpSsutFTOd8fen"
    "=+><||/~o..vn2# ";
static_assert(sizeof(asciiRows) == 257, "one stand-in per CP437 byte");

}  // namespace

char cp437AcsLetter(uchar c)
{
    // Letters are the VT100 special graphics set, as curses's acs_map uses them.
    static const std::pair<const char*, char> groups[] = {
        {"\xC4\xCD", 'q'},              // ─ ═
        {"\xB3\xBA", 'x'},              // │ ║
        {"\xDA\xC9\xD5\xD6", 'l'},      // ┌ ╔ ╒ ╓
        {"\xBF\xBB\xB8\xB7", 'k'},      // ┐ ╗ ╕ ╖
        {"\xC0\xC8\xD4\xD3", 'm'},      // └ ╚ ╘ ╙
        {"\xD9\xBC\xBE\xBD", 'j'},      // ┘ ╝ ╛ ╜
        {"\xC3\xCC\xC6\xC7", 't'},      // ├ ╠ ╞ ╟
        {"\xB4\xB9\xB5\xB6", 'u'},      // ┤ ╣ ╡ ╢
        {"\xC2\xCB\xD1\xD2", 'w'},      // ┬ ╦ ╤ ╥
        {"\xC1\xCA\xCF\xD0", 'v'},      // ┴ ╩ ╧ ╨
        {"\xC5\xCE\xD8\xD7", 'n'},      // ┼ ╬ ╪ ╫
        {"\xB0\xB1\xB2", 'a'},          // ░ ▒ ▓ (checkerboard: tmux shows ACS_BOARD wrongly)
        {"\x18\x1E", '-'},              // ↑ ▲
        {"\x19\x1F", '.'},              // ↓ ▼
        {"\x1A\x10", '+'},              // → ►
        {"\x1B\x11", ','},              // ← ◄
        {"\xF8", 'f'},                  // °
        {"\xF1", 'g'},                  // ±
        {"\xF9\xFA\x07", '~'},          // ∙ · •
    };
    if (c == 0)
        return 0;
    for (const auto& [bytes, letter] : groups)
        if (std::strchr(bytes, static_cast<char>(c)))
            return letter;
    return 0;
}

char cp437ToAscii(uchar c)
{
    return asciiRows[c];
}

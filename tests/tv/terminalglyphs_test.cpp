// CP437 on terminals: glyphs, the way back for typed text, the non-UTF-8 stand-ins.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "tv/backends/terminalglyphs.h"

namespace {

struct GlyphCase {
    uchar c;
    char32_t u;
};

TEST(TerminalGlyphs, ShowsThePcCharacterGenerator)
{
    static const GlyphCase cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x13, U'\u203C'}, {0x1F, U'\u25BC'},
        {0x41, U'A'},      {0x7F, U'\u2302'}, {0x82, U'\u00E9'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
        {0xBA, U'\u2551'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
        {0xF0, U'\u2261'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const auto& k : cases)
        EXPECT_EQ(cp437ToUnicode(k.c), k.u) << "byte 0x" << std::hex << int(k.c);
}

TEST(TerminalGlyphs, EveryGlyphIsDistinctAndTypedTextMapsBack)
{
    std::set<char32_t> seen;
    for (int c = 1; c < 256; ++c) {
        const char32_t u = cp437ToUnicode(static_cast<uchar>(c));
        EXPECT_TRUE(seen.insert(u).second) << "byte 0x" << std::hex << c << " shares its glyph";
        const bool picture = c < 0x20 || c == 0x7F;
        EXPECT_EQ(unicodeToCp437(u), picture ? -1 : c) << "byte 0x" << std::hex << c;
    }
}

TEST(TerminalGlyphs, CharactersCp437LacksOrThatAreKeysDoNotMap)
{
    static const char32_t none[] = {0, 8, 13, 27, 0x7F, 0x263A, 0x20AC, 0x0151, 0x1F600, 0xFFFFFFFF};
    for (char32_t u : none)
        EXPECT_EQ(unicodeToCp437(u), -1) << "U+" << std::hex << static_cast<unsigned>(u);
    EXPECT_EQ(unicodeToCp437(U'\u03B2'), 0xE1);  // Greek beta typed for the sharp s
    EXPECT_EQ(unicodeToCp437(U'\u03BC'), 0xE6);
}

TEST(TerminalGlyphs, NonUtf8TerminalsGetLineDrawingAndAscii)
{
    struct AcsCase {
        uchar c;
        char letter;
    };
    static const AcsCase acs[] = {
        {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xDA, 'l'}, {0xC9, 'l'}, {0xBF, 'k'},
        {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD9, 'j'}, {0xBC, 'j'}, {0xC3, 't'}, {0xB4, 'u'},
        {0xC2, 'w'}, {0xC1, 'v'}, {0xC5, 'n'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0x18, '-'},
        {0x19, '.'}, {0x10, '+'}, {0x11, ','}, {0xF8, 'f'}, {0xF1, 'g'}, {0xFA, '~'},
        {0xDB, 0},   {0xF0, 0},   {0x41, 0},   {0x00, 0},   {0x20, 0},
    };
    for (const auto& k : acs)
        EXPECT_EQ(cp437AcsLetter(k.c), k.letter) << "byte 0x" << std::hex << int(k.c);

    EXPECT_EQ(cp437ToAscii(0xF0), '=');
    EXPECT_EQ(cp437ToAscii(0x13), '!');
    EXPECT_EQ(cp437ToAscii(0x09), 'o');
    EXPECT_EQ(cp437ToAscii(0x0F), '*');
    EXPECT_EQ(cp437ToAscii(0xC9), '+');
    for (int c = 0x20; c < 0x7F; ++c)
        EXPECT_EQ(cp437ToAscii(static_cast<uchar>(c)), c);
    for (int c = 0; c < 256; ++c) {
        const char a = cp437ToAscii(static_cast<uchar>(c));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte 0x" << std::hex << c;
    }
}

}  // namespace

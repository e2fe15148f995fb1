// Code page 437 and UTF-8: every byte's character and back, and text both
// ways, refusing invalid UTF-8 and what CP437 lacks.
#include "pc/codepage437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage437, EveryTextByteReadsBackAsItself)
{
    for (int c = 0x20; c < 256; ++c) {
        if (c == 0x7F)
            continue;
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(c))), c) << c;
    }
    EXPECT_EQ(unicodeToCp437(U'\n'), -1) << "a control character is a key, not text";
}

TEST(CodePage437, TextToAndFromUtf8)
{
    struct Case {
        std::string utf8;
        bool taken;
        std::string cp437;
        char32_t lacking;
    };
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e", true, "Gr\x81\xE1" "e", 0},   // Grüße
        {"K\xC3\xB6ln \xC3\x84\xC3\x96\xC3\x9C \xC3\xA9", true, "K\x94ln \x8E\x99\x9A \x82", 0},
        {"", true, "", 0},
        {"5 \xE2\x82\xAC", false, "", 0x20AC},                  // the euro sign
        {"\xC3", false, "", 0},                                 // cut short
        {"\xC0\xAF", false, "", 0},                             // overlong
        {"\xED\xA0\x80", false, "", 0},                         // a surrogate
        {"\x80", false, "", 0},                                 // a stray continuation
    };
    for (const Case& c : cases) {
        std::string cp437;
        char32_t lacking = 1;
        EXPECT_EQ(utf8ToCp437(c.utf8, cp437, lacking), c.taken) << testing::PrintToString(c.utf8);
        EXPECT_EQ(lacking, c.lacking) << testing::PrintToString(c.utf8);
        if (c.taken) {
            EXPECT_EQ(cp437, c.cp437);
            EXPECT_EQ(cp437ToUtf8(cp437), c.utf8);
        }
    }
}

}  // namespace

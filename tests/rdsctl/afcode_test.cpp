// writeAfCode: the text of every kind of AF code in the four display modes.
#include "rdsctl/afcode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "rdsctl/afeditcommands.h"

namespace {

std::string text(int code, int context, ushort mode)
{
    std::ostringstream os;
    writeAfCode(os, {static_cast<std::uint8_t>(code), static_cast<std::int16_t>(context), mode});
    return os.str();
}

struct Case {
    int code;
    int context;  // "any" in the table: the case is checked after every kind of code
    bool anyContext;
    const char* codeText;
    const char* hzText;
    const char* decText;
    const char* hexText;
};

const Case cases[] = {
    {1, -1, false, "1", "87.6M", "1", "0x1"},
    {204, -1, false, "204", "107.9M", "204", "0xcc"},
    {100, 12, false, "100", "97.5M", "100", "0x64"},
    {1, 253, false, "1", "87.625M", "1", "0x1"},
    {204, 255, false, "204", "107.975M", "204", "0xcc"},
    {2, 254, false, "2", "87.75M", "2", "0x2"},
    {1, 250, false, "1", "153k", "1", "0x1"},
    {15, 250, false, "15", "279k", "15", "0xf"},
    {16, 250, false, "16", "531k", "16", "0x10"},
    {135, 250, false, "135", "1602k", "135", "0x87"},
    {204, 250, false, "204", "2223k", "204", "0xcc"},
    {205, 0, true, "Filler", "Filler", "205", "0xcd"},
    {224, 0, true, "Num 0", "Num 0", "224", "0xe0"},
    {249, 0, true, "Num 25", "Num 25", "249", "0xf9"},
    {250, 0, true, "LF/MF", "LF/MF", "250", "0xfa"},
    {253, 0, true, "+0.025", "+0.025", "253", "0xfd"},
    {254, 0, true, "+0.050", "+0.050", "254", "0xfe"},
    {255, 0, true, "+0.075", "+0.075", "255", "0xff"},
    {0, 0, true, "", "", "0", "0x0"},
    {206, 0, true, "", "", "206", "0xce"},
    {223, 0, true, "", "", "223", "0xdf"},
    {251, 0, true, "", "", "251", "0xfb"},
    {252, 0, true, "", "", "252", "0xfc"},
};

// The contexts that "any" stands for: the first item, a frequency, and every
// code that changes the meaning of the next one.
const int anyContexts[] = {-1, 100, 205, 250, 253, 254, 255};

TEST(WriteAfCode, EveryKindOfCodeInEveryMode)
{
    for (const Case& c : cases) {
        for (int context : anyContexts) {
            if (!c.anyContext)
                context = c.context;
            SCOPED_TRACE("code " + std::to_string(c.code) + " after " + std::to_string(context));
            EXPECT_EQ(text(c.code, context, cmShowCode), c.codeText);
            EXPECT_EQ(text(c.code, context, cmShowHz), c.hzText);
            EXPECT_EQ(text(c.code, context, cmShowDec), c.decText);
            EXPECT_EQ(text(c.code, context, cmShowHex), c.hexText);
            EXPECT_EQ(text(c.code, context, 0), c.codeText) << "an unknown mode acts as Code";
            if (!c.anyContext)
                break;
        }
    }
}

TEST(WriteAfCode, OnlyTheCodeRightBeforeCounts)
{
    // In the list LF/MF, +0.025, 1: the 1 follows the offset, not LF/MF.
    EXPECT_EQ(text(1, 253, cmShowHz), "87.625M");
    // Frequencies after anything but LF/MF and the offsets are plain VHF.
    for (int context : {-1, 0, 1, 204, 205, 224, 249, 251, 252})
        EXPECT_EQ(text(100, context, cmShowHz), "97.5M") << context;
}

TEST(WriteAfCode, LeavesTheStreamsOwnSettingsAlone)
{
    std::ostringstream os;
    os << std::hex << std::uppercase;
    os.precision(2);
    writeAfCode(os, {205, -1, cmShowDec});
    os << ' ';
    writeAfCode(os, {205, -1, cmShowHex});
    os << ' ';
    writeAfCode(os, {204, 255, cmShowHz});
    os << ' ' << 255 << ' ' << 1.2345;
    EXPECT_EQ(os.str(), "205 0xcd 107.975M FF 1.2");
}

}  // namespace

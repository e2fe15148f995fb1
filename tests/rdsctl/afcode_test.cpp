// writeAfCode: the text of every kind of AF code in the four display modes.
#include "rdsctl/afcode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>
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

namespace {

TEST(ReadAfEntry, CodesAndFrequenciesAsUsersWriteThem)
{
    using Kind = AfEntry::Kind;
    struct Case {
        const char* text;
        bool taken;        // false: the key that made it is refused
        Kind kind;
        int code;
        const char* problem;
    };
    static const Case cases[] = {
        {"", true, Kind::none, -1, ""},
        {"89", true, Kind::code, 89, ""},
        {"255", true, Kind::code, 255, ""},
        {"89.", true, Kind::none, -1, ""},          // on the way to 89.3
        {"89.3", true, Kind::vhf, 18, ""},
        {"87.6", true, Kind::vhf, 1, ""},
        {"107.9", true, Kind::vhf, 204, ""},
        {"531", true, Kind::none, -1, ""},          // no code, but 531k is on its way
        {"531k", true, Kind::lfmf, 16, ""},
        {"153K", true, Kind::lfmf, 1, ""},
        {"279k", true, Kind::lfmf, 15, ""},
        {"1602k", true, Kind::lfmf, 135, ""},
        {"87.5", false, Kind::none, -1, "87.5 MHz: FM runs 87.6-107.9 MHz in 0.1 MHz steps"},
        {"108.", false, Kind::none, -1, "108. MHz: FM runs 87.6-107.9 MHz in 0.1 MHz steps"},
        {"89.35", false, Kind::none, -1, "89.35 MHz: FM runs 87.6-107.9 MHz in 0.1 MHz steps"},
        {"532k", false, Kind::none, -1, "532 kHz: LF/MF runs 153-279 and 531-1602 kHz, 9 kHz apart"},
        {"300", false, Kind::none, -1, "300 is no AF code (0-255); a frequency reads 89.3 or 531k"},
        {"531k1", false, Kind::none, -1, "531 kHz: LF/MF runs 153-279 and 531-1602 kHz, 9 kHz apart"},
    };
    for (const Case& c : cases) {
        AfEntry entry;
        std::string problem;
        EXPECT_EQ(readAfEntry(c.text, entry, problem), c.taken) << c.text;
        EXPECT_EQ(entry.kind, c.kind) << c.text;
        EXPECT_EQ(entry.code, c.code) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

TEST(AfListProblem, OnlyListsTheCoderCanPutOnTheAir)
{
    struct Case {
        std::vector<std::uint8_t> codes;
        const char* problem;
    };
    std::vector<std::uint8_t> twentyFive, twentySix;
    for (int i = 1; i <= 26; ++i)
        (i <= 25 ? twentyFive : twentySix).push_back(static_cast<std::uint8_t>(i));
    twentySix.insert(twentySix.begin(), twentyFive.begin(), twentyFive.end());
    twentyFive.insert(twentyFive.end(), {205, 205, 229, 253, 254, 255});
    const Case cases[] = {
        {{}, ""},
        {{225, 18, 205, 250, 16}, ""},
        {twentyFive, ""},
        {twentySix, "AF list: 26 frequencies, at most 25"},
        {{18, 206}, "AF list, item 2: code 206 is no AF code"},
        {{0}, "AF list, item 1: code 0 is no AF code"},
        {{251}, "AF list, item 1: code 251 is no AF code"},
        {{18, 250}, "AF list, item 2: LF/MF must be followed by an LF/MF frequency"},
        {{250, 136}, "AF list, item 1: LF/MF must be followed by an LF/MF frequency"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(afListProblem(c.codes.data(), static_cast<std::uint16_t>(c.codes.size())), c.problem)
            << testing::PrintToString(c.codes);
}

}  // namespace

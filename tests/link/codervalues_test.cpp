// What the coder can carry: AF entries as users write them, the AF lists it
// can put on the air, the local time difference's meaning, the programme
// type names.
#include "link/codervalues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ReadAfEntry, CodesAndFrequenciesAsUsersWriteThem)
{
    using Kind = codervalue::AfEntry::Kind;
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
        codervalue::AfEntry entry;
        std::string problem;
        EXPECT_EQ(codervalue::readAfEntry(c.text, entry, problem), c.taken) << c.text;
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
        EXPECT_EQ(codervalue::afListProblem(c.codes.data(), static_cast<std::uint16_t>(c.codes.size())), c.problem)
            << testing::PrintToString(c.codes);
}

TEST(CoderValues, LocalTimeDifferencesAndProgrammeTypesAsTheyRead)
{
    struct Ltd {
        long long halfHours;
        const char* text;
    };
    static const Ltd ltds[] = {{0, "UTC+0:00"}, {2, "UTC+1:00"}, {-9, "UTC-4:30"}, {-24, "UTC-12:00"},
                               {28, "UTC+14:00"}, {29, ""}, {-25, ""}, {99, ""}};
    for (const Ltd& c : ltds)
        EXPECT_EQ(codervalue::utcOffsetText(c.halfHours), c.text) << c.halfHours;
    for (int code = 0; code < 32; ++code) {
        const std::string label = codervalue::ptyLabel(code);
        const bool named = code < 16 || code == codervalue::ptyAlarm;
        EXPECT_EQ(codervalue::ptyOfLabel(label), named ? code : -1) << label;
    }
    EXPECT_EQ(codervalue::ptyLabel(7), "Culture");
    EXPECT_EQ(codervalue::ptyLabel(20), "PTY 20");
    EXPECT_EQ(codervalue::ptyOfLabel("culture"), 7);
    EXPECT_EQ(codervalue::ptyOfLabel("m.o.r. MUSIC"), 12);
}

}  // namespace

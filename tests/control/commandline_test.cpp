// The command line parser: every form, the limits, and what it refuses.
#include "control/commandline.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Kind = CommandLine::Kind;

// One row of the table. For a refused line just the error is compared, so its kind, key and value
// are fillers; for a good line the error stays empty and the other three must match exactly.
struct Case {
    std::string line;
    bool good;
    Kind kind;
    std::string key;
    std::string value;
    std::string error;  // a part of the reason, for the refused ones
};

// gtest prints a failing parameter through this operator, so a report shows the line that was
// parsed and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << "'" << c.line << "'";
}

class CommandLineForms : public testing::TestWithParam<Case> {};

TEST_P(CommandLineForms, TakesApartOrRefuses)
{
    const Case& c = GetParam();
    CommandLine out;
    std::string error;
    ASSERT_EQ(parseCommandLine(c.line, out, error), c.good) << error;
    if (c.good) {
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.key, c.key);
        EXPECT_EQ(out.value, c.value);
        // The string starts out empty, so this holds the parser to leaving no reason behind on
        // success.
        EXPECT_TRUE(error.empty());
    } else {
        // The row holds just a piece of the reason. An empty piece would match anything, so a
        // refused row needs a real one.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The reason goes back to the client as one ERR line, which a line break would split in
        // two.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// The key ends at the first '=', so "RT=a=b" keeps "a=b" as its value; keys are raised to upper
// case, values stay as typed. Byte positions count from 1 over the whole line: in "RT=tab\there"
// the tab is byte 7. The row with the NUL gives its length, 8, because a plain literal would end
// at the NUL and read as the good line "RT=nul".
const Case forms[] = {
    {"PI=C201", true, Kind::set, "PI", "C201", ""},
    {"pi=c201", true, Kind::set, "PI", "c201", ""},
    {"Rt=Now playing: Bach", true, Kind::set, "RT", "Now playing: Bach", ""},
    {"RT= padded  ", true, Kind::set, "RT", " padded  ", ""},
    {"PS8=", true, Kind::set, "PS8", "", ""},
    {"RT=a=b", true, Kind::set, "RT", "a=b", ""},
    {"RT=why?", true, Kind::set, "RT", "why?", ""},
    {"RT=Caf\xC3\xA9 \xE2\x82\xAC", true, Kind::set, "RT", "Caf\xC3\xA9 \xE2\x82\xAC", ""},
    {"PI?", true, Kind::get, "PI", "", ""},
    {"link?", true, Kind::get, "LINK", "", ""},
    {"??", true, Kind::getAll, "", "", ""},
    {"RESUME", true, Kind::set, "RESUME", "", ""},
    {"AUTH s3cr3t=", true, Kind::auth, "", "s3cr3t=", ""},
    {"auth two words", true, Kind::auth, "", "two words", ""},
    {"AUTH=x", true, Kind::set, "AUTH", "x", ""},
    {"AUTHOR", true, Kind::set, "AUTHOR", "", ""},

    {"", false, Kind::set, "", "", "empty line"},
    {"=C201", false, Kind::set, "", "", "no key before '='"},
    {"?", false, Kind::get, "", "", "no key before '?'"},
    {"P I=1", false, Kind::set, "", "", "not letters and digits"},
    {"PI =1", false, Kind::set, "", "", "not letters and digits"},
    {"P\xC3\xA9=1", false, Kind::set, "", "", "not letters and digits"},
    {"PI??", false, Kind::get, "", "", "not letters and digits"},
    {"hello world", false, Kind::set, "", "", "is no command"},
    {"AUTH", false, Kind::auth, "", "", "AUTH needs a token"},
    {"AUTH ", false, Kind::auth, "", "", "AUTH needs a token"},
    {"RT=tab\there", false, Kind::set, "", "", "control character U+0009 at byte 7"},
    {"RT=cr\r", false, Kind::set, "", "", "control character U+000D"},
    {std::string("RT=nul\0x", 8), false, Kind::set, "", "", "control character U+0000"},
    {"RT=del\x7F", false, Kind::set, "", "", "control character U+007F"},
    {"RT=c1\xC2\x85", false, Kind::set, "", "", "control character U+0085"},
    {"RT=\xFF", false, Kind::set, "", "", "invalid UTF-8 at byte 4"},
    {"RT=\xC3", false, Kind::set, "", "", "invalid UTF-8"},
    {"RT=\xC0\xAF", false, Kind::set, "", "", "invalid UTF-8"},          // overlong '/'
    {"RT=\xE0\x80\xAF", false, Kind::set, "", "", "invalid UTF-8"},      // overlong, 3 bytes
    {"RT=\xED\xA0\x80", false, Kind::set, "", "", "invalid UTF-8"},      // a surrogate
    {"RT=\xF4\x90\x80\x80", false, Kind::set, "", "", "invalid UTF-8"},  // above U+10FFFF
    {"RT=\x80", false, Kind::set, "", "", "invalid UTF-8"},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandLineForms, testing::ValuesIn(forms));

TEST(CommandLine, TheLineLimitIsOneKibibyte)
{
    CommandLine out;
    std::string error;
    // "RT=" takes 3 bytes, so the whole line is exactly at the limit; one more byte must tip it
    // over.
    const std::string at = "RT=" + std::string(maxCommandLine - 3, 'x');
    EXPECT_TRUE(parseCommandLine(at, out, error));
    EXPECT_EQ(out.value.size(), maxCommandLine - 3);
    EXPECT_FALSE(parseCommandLine(at + "x", out, error));
    EXPECT_EQ(error, "line longer than 1024 bytes");
}

TEST(CommandLine, AReasonQuotesOnlyAShortPieceOfWhatWasSent)
{
    CommandLine out;
    std::string error;
    // A key of multi-byte characters is cut on a character boundary.
    std::string key;
    // 100 characters of 2 bytes make a 200-byte key, so a reason under 80 bytes must have cut it.
    // A cut between C3 and A9 would leave half a character, which textProblem then reports.
    for (int i = 0; i < 100; ++i)
        key += "\xC3\xA9";
    EXPECT_FALSE(parseCommandLine(key + "=1", out, error));
    EXPECT_LT(error.size(), 80u);
    EXPECT_TRUE(textProblem(error).empty()) << "the reason is clean UTF-8 itself";
}

// The fault that comes first in the line wins, whatever its sort: the tab at byte 2 hides the FF
// at byte 4, and the FF at byte 3 hides the tab at byte 4.
TEST(CommandLine, TextProblemNamesTheFirstFault)
{
    EXPECT_EQ(textProblem("Now playing"), "");
    EXPECT_EQ(textProblem("a\tb\xFF"), "control character U+0009 at byte 2");
    EXPECT_EQ(textProblem("ab\xFF\t"), "invalid UTF-8 at byte 3");
}

}  // namespace

// The RDS character table both ways: CP437 bytes as the PC sends them into
// the RDS bytes a radio reads, and RDS bytes back into what the operator
// typed. The CP437 side is checked against the glyphs our screens show
// (tv/backends/terminalglyphs.h), a table of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "rds/rdscharset.h"
#include "pc/codepage437.h"

namespace {

struct CharCase {
    const char* name;
    std::uint8_t cp437;
    std::uint8_t rds;  // 0: the RDS table lacks it
    char32_t unicode;
};

void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

// The places a German, French or Spanish text needs, and the four where
// the RDS table's lower half is not ASCII.
const CharCase charCases[] = {
    {"a", 'a', 0x61, U'a'},          {"ä", 0x84, 0x91, U'ä'},        {"ö", 0x94, 0x97, U'ö'},
    {"ü", 0x81, 0x99, U'ü'},         {"ß", 0xE1, 0x8D, U'ß'},        {"Ä", 0x8E, 0xD1, U'Ä'},
    {"Ö", 0x99, 0xD7, U'Ö'},         {"Ü", 0x9A, 0xD9, U'Ü'},        {"é", 0x82, 0x82, U'é'},
    {"è", 0x8A, 0x83, U'è'},         {"à", 0x85, 0x81, U'à'},        {"ç", 0x87, 0x9B, U'ç'},
    {"Ç", 0x80, 0x8B, U'Ç'},         {"ñ", 0xA4, 0x9A, U'ñ'},        {"¿", 0xA8, 0xB9, U'¿'},
    {"£", 0x9C, 0xAA, U'£'},         {"°", 0xF8, 0xBB, U'°'},        {"½", 0xAB, 0xBD, U'½'},
    {"$ is at 0xAB", '$', 0xAB, U'$'},
    {"no ^", '^', 0, 0},             {"no ~", '~', 0, 0},            {"no `", '`', 0, 0},
    {"no box corner", 0xC9, 0, 0},   {"no ÿ", 0x98, 0, 0},           {"no ☺", 0x01, 0, 0},
    {"the arrow picture ↑", 0x18, 0xAD, U'↑'},
};

class RdsCharsetTest : public ::testing::TestWithParam<CharCase> {};

TEST_P(RdsCharsetTest, Cp437ToRdsAndBack)
{
    const CharCase& c = GetParam();
    EXPECT_EQ(rds::cp437ToRds(c.cp437), c.rds);
    if (c.rds != 0) {
        EXPECT_EQ(rds::rdsToUnicode(c.rds), c.unicode);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, RdsCharsetTest, ::testing::ValuesIn(charCases));

// Every CP437 byte: either its RDS byte stands for the very character our
// screens show for it, or no place of the RDS table does.
TEST(RdsCharsetTest, EveryCp437ByteGoesToItsOwnCharacterOrNowhere)
{
    std::map<char32_t, std::uint8_t> rdsPlaces;
    for (int b = 0; b < 256; ++b)
        if (const char32_t u = rds::rdsToUnicode(static_cast<std::uint8_t>(b))) {
            EXPECT_TRUE(rdsPlaces.emplace(u, static_cast<std::uint8_t>(b)).second) << "twice in the table: " << b;
        }
    int lacking = 0;
    for (int c = 1; c < 255; ++c) {
        const char32_t shown = cp437ToUnicode(static_cast<std::uint8_t>(c));
        const std::uint8_t r = rds::cp437ToRds(static_cast<std::uint8_t>(c));
        char name[8];
        std::snprintf(name, sizeof name, "0x%02X", c);
        if (r == 0) {
            ++lacking;
            EXPECT_EQ(rdsPlaces.count(shown), 0u) << name << " has a place in the RDS table";
        } else {
            EXPECT_EQ(rds::rdsToUnicode(r), shown) << name;
        }
    }
    EXPECT_EQ(lacking, 110);
    // The blanks of CP437 are spaces.
    EXPECT_EQ(rds::cp437ToRds(0x00), 0x20);
    EXPECT_EQ(rds::cp437ToRds(0xFF), 0x20);
}

// The control codes and unused places never show as characters: the end
// of a text (0x0D) or a code table switch is not a letter on the screen.
// Where the lower half is not ASCII, it is not.
TEST(RdsCharsetTest, ControlCodesHaveNoCharacterAndFourPlacesAreNotAscii)
{
    EXPECT_EQ(rds::rdsToUnicode(0x24), U'¤');
    EXPECT_EQ(rds::rdsToUnicode(0x5E), U'―');
    EXPECT_EQ(rds::rdsToUnicode(0x60), U'‖');
    EXPECT_EQ(rds::rdsToUnicode(0x7E), U'¯');
    for (int b = 0; b < 0x20; ++b)
        EXPECT_EQ(rds::rdsToUnicode(static_cast<std::uint8_t>(b)), 0u) << b;
    EXPECT_EQ(rds::rdsToUnicode(0x7F), 0u);
    EXPECT_EQ(rds::rdsToUnicode(0xFF), 0u);
}

TEST(RdsCharsetTest, ATextGoesOnTheAirAndReadsBackAsTyped)
{
    // "Grüße aus Köln ÄÖÜ é ^" as the PC sends it, in CP437.
    std::string text = "Gr\x81\xE1" "e aus K\x94ln \x8E\x99\x9A \x82 ^";
    EXPECT_EQ(rds::cp437ToRdsText(text), 1u);  // the "^"
    EXPECT_EQ(text, "Gr\x99\x8D" "e aus K\x97ln \xD1\xD7\xD9 \x82  ");
    EXPECT_EQ(rds::rdsToUtf8(text), "Grüße aus Köln ÄÖÜ é  ");
    EXPECT_EQ(rds::rdsToUtf8("A\rB\x7F"), "A.B.");
    EXPECT_EQ(rds::rdsToUtf8("\xA9\xAC", '?'), "€←");
}

}  // namespace

// What the coder tells its operator about the way to the air: each clamp,
// cut and lacking character, and a clock never set.
#include <gtest/gtest.h>

#include <functional>

#include "coder/airnotes.h"

namespace {

struct NoteCase {
    const char* name;
    std::function<void(CoderState&)> set;
    const char* text;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

void clockSet(CoderState& s) { s.clockSet = true; }

const NoteCase noteCases[] = {
    {"a coder fresh from the factory", [](CoderState&) {}, "clock not set, no clock time on the air"},
    {"clock set: nothing to say", clockSet, ""},
    {"LTD 31 half hours fits", [](CoderState& s) { clockSet(s); s.localTime = -31; }, ""},
    {"LTD 40 half hours", [](CoderState& s) { clockSet(s); s.localTime = 40; },
     "local time difference +40 half hours sent as +31, clock time's UTC wrong"},
    {"LTD -32 half hours", [](CoderState& s) { clockSet(s); s.localTime = -32; },
     "local time difference -32 half hours sent as -31, clock time's UTC wrong"},
    {"25 AFs fit", [](CoderState& s) { clockSet(s); s.afCodes.assign(25, 7); }, ""},
    {"30 AFs, the LF/MF marker not counted",
     [](CoderState& s) {
         clockSet(s);
         s.afCodes.assign(28, 7);
         s.afCodes.insert(s.afCodes.end(), {250, 16, 250, 17, 205});
     },
     "30 AFs, 5 cut"},
    {"TA on with TP off", [](CoderState& s) { clockSet(s); s.ta = true; }, "TA on with TP off"},
    {"TA on with TP on", [](CoderState& s) { clockSet(s); s.ta = s.tp = true; }, ""},
    {"characters the RDS table lacks, in a name and the radiotext on the air",
     [](CoderState& s) {
         clockSet(s);
         s.psNames = {makePsName("A^B"), makePsName("\xC9\xCD\xBB")};  // a box's top
         s.textA = "x~" + std::string(62, ' ');
         s.textB = "~~~~";  // not on the air
     },
     "5 characters not in the RDS table sent as spaces"},
    {"everything at once",
     [](CoderState& s) {
         s.localTime = 99;
         s.afCodes.assign(26, 1);
         s.ta = true;
         s.abFlag = true;
         s.textB = "`";
     },
     "clock not set, no clock time on the air; local time difference +99 half hours sent as +31, clock time's UTC "
     "wrong; 26 AFs, 1 cut; TA on with TP off; 1 character not in the RDS table sent as spaces"},
};

class AirNotesTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(AirNotesTest, SaysWhatChangesOnTheWayToTheAir)
{
    CoderState s;
    GetParam().set(s);
    EXPECT_EQ(airNotesOf(s, CoderVariant::q47).text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Notes, AirNotesTest, ::testing::ValuesIn(noteCases));

// The Q47VRT2's scheduled texts are its PS fields.
TEST(AirNotesTest, ScheduledTextsCountForTheQ47vrt2)
{
    CoderState s;
    s.scheduleTexts = {'^', 'A', 0, '~', 0};
    EXPECT_EQ(airNotesOf(s, CoderVariant::q47vrt2).charsLacking, 2u);
    EXPECT_EQ(airNotesOf(s, CoderVariant::q47).charsLacking, 0u);
}

}  // namespace

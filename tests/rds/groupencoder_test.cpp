// The encoder's schedule and its groups, block by block.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "rds/afmethoda.h"
#include "rds/blocksync.h"
#include "rds/groupbits.h"
#include "rds/groupclock.h"
#include "rds/groupencoder.h"
#include "tests/rds/rdsfixture.h"

namespace {

using rds::Group;

std::vector<std::string> types(const std::vector<Group>& groups)
{
    std::vector<std::string> t;
    for (const Group& g : groups)
        t.push_back(rds::groupTypeName(g.typeIndex()));
    return t;
}

TEST(GroupEncoderTest, FirstGroupCarriesPiFlagsNoAfAndTheFirstPsSegment)
{
    rds::RdsState s;
    s.pi = 0xD3C1;
    s.tp = true;
    s.music = true;
    s.psFields = {psField("HELLO")};
    rds::GroupEncoder e;
    EXPECT_EQ(rds::formatGroup(e.next(s)), "D3C1 0408 E0CD 4845");
    EXPECT_EQ(rds::formatGroup(e.next(s)), "D3C1 0409 E0CD 4C4C");
}

// The groups as a schedule: "0A/s" for a 0A with PS segment s, else the
// type ("2A", "4A").
std::string schedule(const std::vector<Group>& groups)
{
    std::string out;
    for (const Group& g : groups) {
        if (!out.empty())
            out += ' ';
        out += rds::groupTypeName(g.typeIndex());
        if (g.type() == 0)
            out += "/" + std::to_string(g.blocks[1] & 3);
    }
    return out;
}

// Block 2's TP and PTY, as every group carries them.
std::uint16_t block2Flags(const rds::RdsState& s)
{
    return static_cast<std::uint16_t>((s.tp ? 1 : 0) << 10 | s.pty << 5);
}

struct ScheduleCase {
    const char* name;
    // Sets the state up, runs the encoder to the moment of the change and
    // makes it.
    std::function<void(rds::RdsState&, rds::GroupEncoder&)> change;
    const char* groups;  // the schedule from then on
};

void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

rds::RdsState twoNames(std::uint16_t psGroups)
{
    rds::RdsState s = fullState();
    s.psFields = {psField("ONE"), psField("TWO")};
    s.psGroups = psGroups;
    return s;
}

const ScheduleCase scheduleCases[] = {
    {"the first field, then 0A 0A 2A", [](rds::RdsState&, rds::GroupEncoder&) {},
     "0A/0 0A/1 0A/2 0A/3 2A 0A/0 0A/1 2A 0A/2 0A/3 2A"},
    {"new names after a 0A",
     [](rds::RdsState& s, rds::GroupEncoder& e) {
         encode(e, s, 6);
         s.psFields = {psField("BYE")};
         e.restartPs();
     },
     "0A/0 0A/1 0A/2 0A/3 2A 0A/0 0A/1 2A"},
    {"new names when a 2A is due: it follows the four",
     [](rds::RdsState& s, rds::GroupEncoder& e) {
         encode(e, s, 7);
         s.psFields = {psField("BYE")};
         e.restartPs();
     },
     "0A/0 0A/1 0A/2 0A/3 2A 0A/0 0A/1 2A"},
    {"the same names again: the mix goes on as it was",
     [](rds::RdsState& s, rds::GroupEncoder& e) {
         encode(e, s, 6);
         e.restartPs();
     },
     "0A/1 2A 0A/2 0A/3 2A 0A/0"},
    {"the next field of the rotation",
     [](rds::RdsState& s, rds::GroupEncoder& e) {
         s = twoNames(10);
         encode(e, s, 10);
     },
     "0A/0 0A/1 0A/2 0A/3 2A 0A/0 0A/1 2A"},
    {"the next field of a scrolling text",
     [](rds::RdsState& s, rds::GroupEncoder& e) {
         s.psFields = {psField("GOOD MOR"), psField("NING LIS"), psField("TENERS")};
         s.psGroups = 12;
         encode(e, s, 24);
     },
     "0A/0 0A/1 0A/2 0A/3 2A 0A/0 0A/1 2A"},
    {"a released hold: the next field after the groups per change",
     [](rds::RdsState& s, rds::GroupEncoder& e) {
         s = twoNames(0);
         encode(e, s, 20);
         s.psGroups = 6;  // the group under way counts as the first of six
     },
     "0A/2 0A/3 2A 0A/0 0A/1 0A/0 0A/1 0A/2 0A/3 2A 0A/0"},
    {"a clock time due at the change goes first",
     [](rds::RdsState& s, rds::GroupEncoder& e) {
         s.clock = {2024, 6, 1, 12, 29, 59};
         encode(e, s, 6);
         s.clock.nanosecond = 900'000'000;  // the edge 0.1 s on: this group's end is nearest it
         s.psFields = {psField("BYE")};
         e.restartPs();
     },
     "4A 0A/0 0A/1 0A/2 0A/3 2A 0A/0"},
    {"a newer name three groups into a burst: the burst ends, the 2A, then its four in a row",
     [](rds::RdsState& s, rds::GroupEncoder& e) {
         s.psFields = {psField("ONE")};
         encode(e, s, 3);
         s.psFields = {psField("TWO")};
         e.restartPs();
     },
     "0A/3 2A 0A/0 0A/1 0A/2 0A/3 2A 0A/0"},
    {"fields every two groups: each goes out whole, then a 2A",
     [](rds::RdsState& s, rds::GroupEncoder&) {
         s.psFields = {psField("A"), psField("B"), psField("C")};
         s.psGroups = 2;
     },
     "0A/0 0A/1 0A/2 0A/3 2A 0A/0 0A/1 0A/2 0A/3 2A 0A/0"},
};

class ScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

// Radios show a name once they have its four segments: a new field goes out
// in four 0A groups in a row; every group keeps PI, PTY and TP.
TEST_P(ScheduleTest, ANewPsFieldGoesOutInFourZeroAGroupsInARow)
{
    rds::RdsState s = fullState();
    rds::GroupEncoder e;
    GetParam().change(s, e);
    const std::string want = GetParam().groups;
    const std::vector<Group> groups = encode(e, s, static_cast<int>(1 + std::count(want.begin(), want.end(), ' ')));
    EXPECT_EQ(schedule(groups), want);
    for (const Group& g : groups) {
        EXPECT_EQ(g.blocks[0], s.pi);
        EXPECT_EQ(g.blocks[1] & 0x07E0, block2Flags(s));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ScheduleTest, ::testing::ValuesIn(scheduleCases));

// However fast the fields change, the radiotext keeps its place: a 2A at
// least every seventh group (two 0A of the mix, then a burst of four).
TEST(GroupEncoderTest, RadiotextKeepsItsShareWhileFieldsChange)
{
    rds::RdsState s = fullState();
    s.clockValid = false;
    s.psFields = {psField("ONE"), psField("TWO"), psField("THREE")};
    for (std::uint16_t groups = 1; groups <= 45; ++groups) {
        s.psGroups = groups;
        rds::GroupEncoder e;
        int since2A = 0, longest = 0, radiotext = 0;
        for (const Group& g : encode(e, s, 1140)) {
            since2A = g.type() == 2 ? 0 : since2A + 1;
            longest = std::max(longest, since2A);
            radiotext += g.type() == 2;
        }
        EXPECT_LE(longest, 6) << groups << " groups per change";
        if (groups >= 40) {  // the coder's own rate: the bursts cost little
            EXPECT_GE(radiotext, 1140 * 3 / 10) << groups << " groups per change";
        }
    }
}

TEST(GroupEncoderTest, DecoderInformationGoesOutBitBySegmentD3First)
{
    rds::RdsState s = fullState();
    s.di = 0x9;  // d3 and d0
    rds::GroupEncoder e;
    std::vector<int> bits;
    for (const Group& g : encode(e, s, 4))
        bits.push_back((g.blocks[1] >> 2) & 1);
    EXPECT_EQ(bits, (std::vector<int>{1, 0, 0, 1}));  // segments 0..3
}

TEST(GroupEncoderTest, PsFieldsRotateEveryGroupsPerChange)
{
    rds::RdsState s = fullState();
    s.psFields = {psField("ONE"), psField("TWO"), psField("THREE")};
    s.psGroups = 6;
    rds::GroupEncoder e;
    std::vector<int> index;
    for (int i = 0; i < 13; ++i) {
        e.next(s);
        index.push_back(static_cast<int>(e.psIndex()));
    }
    EXPECT_EQ(index, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}));
}

struct RateCase {
    std::uint16_t groupsPerChange;
    double groupsBetweenChanges;  // on average, in the stream
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.groupsPerChange << " groups per change"; }

// Up to five groups per change a name takes its burst and the 2A after it;
// from five on the fields move at the rate asked (a 4A a minute aside).
const RateCase rateCases[] = {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {40, 40}};

class PsRateTest : public ::testing::TestWithParam<RateCase> {};

// Names of eight different letters: each 0A's block 4 tells whose segment
// it carries. A name goes on the air whole: its run of 0A groups holds all
// four of its segments before the next name's first one; and a radio,
// which shows a name only once it has all four segments in order, shows
// every name of the rotation in turn.
TEST_P(PsRateTest, EveryNameGoesOnTheAirWhole)
{
    rds::RdsState s = fullState();
    s.psFields = {psField("AAAAAAAA"), psField("BBBBBBBB"), psField("CCCCCCCC")};
    s.psGroups = GetParam().groupsPerChange;
    rds::GroupEncoder e;
    const std::vector<Group> groups = encode(e, s, 1140);  // 100 s
    char name = 0;
    int segments = 0, changes = 0;
    std::size_t firstChange = 0, lastChange = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        if (g.type() != 0)
            continue;
        const char carried = static_cast<char>(g.blocks[3] >> 8);
        if (carried != name) {
            ASSERT_TRUE(name == 0 || segments == 0xF) << name << " cut off at group " << i;
            ASSERT_EQ(g.blocks[1] & 3, 0) << "a name begins with its first segment";
            if (name != 0) {
                ++changes;
                lastChange = i;
                if (firstChange == 0)
                    firstChange = i;
            }
            name = carried;
            segments = 0;
        }
        segments |= 1 << (g.blocks[1] & 3);
    }
    const double between = static_cast<double>(lastChange - firstChange) / (changes - 1);
    EXPECT_NEAR(between, GetParam().groupsBetweenChanges, GetParam().groupsBetweenChanges * 0.01);

    std::vector<std::string> shown;
    rds::BlockSync sync;
    rds::Receiver radio;
    for (const Group& g : groups)
        for (std::uint8_t b : rds::groupToBits(g))
            if (auto got = sync.bit(b)) {
                radio.take(*got);
                if (radio.view().ps && (shown.empty() || shown.back() != *radio.view().ps))
                    shown.push_back(*radio.view().ps);
            }
    ASSERT_GE(shown.size(), 3u);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], std::string(8, static_cast<char>('A' + i % 3))) << i;
}

INSTANTIATE_TEST_SUITE_P(GroupsPerChange, PsRateTest, ::testing::ValuesIn(rateCases));

TEST(GroupEncoderTest, RestartCountsTheGroupUnderWayAsTheFirst)
{
    rds::RdsState s = fullState();
    s.psFields = {psField("ONE"), psField("TWO")};
    s.psGroups = 5;
    rds::GroupEncoder e;
    encode(e, s, 10);  // ONE's burst, a 2A, then TWO's burst and a 2A
    EXPECT_EQ(e.psIndex(), 1u);
    e.restartPs();
    EXPECT_EQ(e.psIndex(), 0u);
    EXPECT_EQ(e.groupsBeforePsChange(s), 4);
    std::vector<int> index;
    for (int i = 0; i < 6; ++i) {
        e.next(s);
        index.push_back(static_cast<int>(e.psIndex()));
    }
    EXPECT_EQ(index, (std::vector<int>{0, 0, 0, 0, 1, 1}));
}

TEST(GroupEncoderTest, GroupsPerChangeZeroHoldsTheFieldUntilReleased)
{
    rds::RdsState s = fullState();
    s.psFields = {psField("ONE"), psField("TWO")};
    s.psGroups = 0;
    rds::GroupEncoder e;
    encode(e, s, 50);
    EXPECT_EQ(e.psIndex(), 0u);
    EXPECT_EQ(e.groupsBeforePsChange(s), -1);
    s.psGroups = 3;
    // The group under way at the release counts as the first of three.
    EXPECT_EQ(e.groupsBeforePsChange(s), 2);
    encode(e, s, 2);
    EXPECT_EQ(e.psIndex(), 0u);
    encode(e, s, 1);
    EXPECT_EQ(e.psIndex(), 1u);
}

TEST(GroupEncoderTest, AfPairsGoRoundInBlockThree)
{
    rds::RdsState s = fullState();
    s.afCodes = {1, 2, 3};
    rds::GroupEncoder e;
    std::vector<std::uint16_t> pairs;
    for (const Group& g : encode(e, s, 7))
        if (g.type() == 0)
            pairs.push_back(g.blocks[2]);
    EXPECT_EQ(pairs, (std::vector<std::uint16_t>{0xE301, 0x0203, 0xE301, 0x0203, 0xE301, 0x0203}));
}

struct AfCase {
    const char* name;
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> list;
};

void PrintTo(const AfCase& c, std::ostream* os) { *os << c.name; }

const AfCase afCases[] = {
    {"empty", {}, {224, 205}},
    {"one", {1}, {225, 1}},
    {"two: a filler closes the pair", {1, 2}, {226, 1, 2, 205}},
    {"operator's count and filler codes are rebuilt", {227, 1, 2, 3, 205}, {227, 1, 2, 3}},
    {"LF/MF after the VHF ones", {250, 16, 1}, {226, 1, 250, 16}},
    {"a filler before LF/MF", {1, 2, 250, 16}, {227, 1, 2, 205, 250, 16}},
    {"offsets, unassigned codes, a marker at the end dropped", {253, 1, 0, 210, 251, 2, 250}, {226, 1, 2, 205}},
    {"more than 25 cut", std::vector<std::uint8_t>(30, 7), [] {
         std::vector<std::uint8_t> l{249};
         l.insert(l.end(), 25, 7);
         return l;
     }()},
};

class AfMethodATest : public ::testing::TestWithParam<AfCase> {};

TEST_P(AfMethodATest, BuildsTheList)
{
    EXPECT_EQ(rds::afMethodA(GetParam().codes), GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(Lists, AfMethodATest, ::testing::ValuesIn(afCases));

// The next n radiotext groups, without their block 1.
std::vector<std::string> radiotextGroups(rds::GroupEncoder& e, const rds::RdsState& s, std::size_t n)
{
    std::vector<std::string> out;
    while (out.size() < n) {
        const Group g = e.next(s);
        if (g.type() == 2)
            out.push_back(rds::formatGroup(g).substr(5));
    }
    return out;
}

TEST(GroupEncoderTest, RadiotextEndsWithCarriageReturnAndTogglesAbOnChange)
{
    rds::RdsState s = fullState();
    s.radioText = "HELLO" + std::string(27, ' ');
    rds::GroupEncoder e;
    // 2A, TP, PTY 10, A/B 0: "HELL", "O\r  ", and again.
    EXPECT_EQ(radiotextGroups(e, s, 3), (std::vector<std::string>{"2540 4845 4C4C", "2541 4F0D 2020", "2540 4845 4C4C"}));
    s.radioText = "HELLO";  // the same text without the blanks: no change
    EXPECT_EQ(radiotextGroups(e, s, 1), (std::vector<std::string>{"2541 4F0D 2020"}));
    s.radioText = "BYE";
    EXPECT_EQ(radiotextGroups(e, s, 2), (std::vector<std::string>{"2550 4259 450D", "2550 4259 450D"}));
    s.radioText = std::string(64, 'X');
    const std::vector<std::string> full = radiotextGroups(e, s, 16);
    ASSERT_EQ(full.size(), 16u);
    EXPECT_EQ(full.front(), "2540 5858 5858");
    EXPECT_EQ(full.back(), "254F 5858 5858");
}

// A 64-character text fills the 16 segments: addresses 0 to 15 and no
// more (a 17th would spill into the A/B bit), one A/B value, no 0x0D.
TEST(GroupEncoderTest, ARadiotextOf64GoesOutInExactly16Segments)
{
    rds::RdsState s = fullState();
    s.radioText = std::string(63, 'X') + "Y";
    rds::GroupEncoder e;
    encode(e, s, 3);  // the text before it on the air first
    s.radioText[0] = 'Z';
    std::set<int> addresses, ab;
    bool endMark = false;
    int groups = 0;
    for (const Group& g : encode(e, s, 200)) {
        if (g.type() != 2)
            continue;
        ++groups;
        addresses.insert(g.blocks[1] & 0x0F);
        ab.insert(g.blocks[1] >> 4 & 1);
        EXPECT_EQ(g.blocks[1] & 0xFFE0, 0x2540) << "type 2A, TP, PTY 10";
        for (int b = 2; b < 4; ++b)
            endMark |= (g.blocks[b] >> 8) == 0x0D || (g.blocks[b] & 0xFF) == 0x0D;
    }
    ASSERT_GE(groups, 48);
    EXPECT_EQ(addresses.size(), 16u);
    EXPECT_EQ(*addresses.rbegin(), 15);
    EXPECT_EQ(ab.size(), 1u);
    EXPECT_FALSE(endMark);
}

TEST(GroupEncoderTest, ClockTimeCarriesUtcTheDayAndTheOffset)
{
    rds::RdsState s = fullState();
    s.clock = {1999, 12, 31, 23, 58, 59};
    rds::GroupEncoder e;
    encode(e, s, 5);
    s.clock.nanosecond = 900'000'000;
    const Group ct = e.next(s);
    // 23:59 local, 22:59 UTC on 31 December 1999 (MJD 51543), UTC+1.
    ASSERT_EQ(rds::groupTypeName(ct.typeIndex()), "4A");
    EXPECT_EQ(rds::formatGroup(ct), "D3C1 4541 " + [] {
        char t[16];
        std::snprintf(t, sizeof t, "%04X %04X", (51543 & 0x7FFF) << 1 | 22 >> 4, (22 & 15) << 12 | 59 << 6 | 2);
        return std::string(t);
    }());
    EXPECT_EQ((ct.blocks[1] & 3), 51543 >> 15);
    // The schedule goes on where it was (the fifth group was a 2A), and
    // the same edge gets no second 4A.
    EXPECT_EQ(types(encode(e, s, 3)), (std::vector<std::string>{"0A", "0A", "2A"}));
    s.localOffset = -9;  // UTC-4:30
    s.clock = {2024, 6, 1, 12, 30, 59, 950'000'000};
    const Group west = e.next(s);
    ASSERT_EQ(west.type(), 4);
    EXPECT_EQ(west.blocks[3] & 0x3F, 0x20 | 9);
    EXPECT_EQ(west.blocks[3] >> 12 | (west.blocks[2] & 1) << 4, 17);  // 12:31 local is 17:01 UTC
    EXPECT_EQ(west.blocks[3] >> 6 & 0x3F, 1);
    s.clockValid = false;  // a coder whose clock was never set
    s.clock = {2024, 6, 1, 12, 31, 59, 950'000'000};
    EXPECT_NE(e.next(s).type(), 4);
}

// The clock as it reads ns after base (which is on a whole second).
rds::RdsClock clockAt(rds::RdsClock base, std::uint64_t ns)
{
    std::uint64_t total = static_cast<std::uint64_t>(base.hour * 3600 + base.minute * 60 + base.second) * 1'000'000'000 + ns;
    base.nanosecond = static_cast<int>(total % 1'000'000'000);
    total /= 1'000'000'000;
    base.second = static_cast<int>(total % 60);
    base.minute = static_cast<int>(total / 60 % 60);
    base.hour = static_cast<int>(total / 3600 % 24);  // the cases keep within the day
    return base;
}

struct EdgeCase {
    std::uint64_t phaseNs;  // where the clock's second stands when group 0 begins
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << "second begun " << c.phaseNs / 1'000'000 << " ms before group 0"; }

const EdgeCase edgeCases[] = {{0}, {1'000'000}, {43'789'473}, {43'789'474}, {87'578'946}, {333'000'000}, {500'000'000},
                              {912'345'678}, {999'999'999}};

class ClockEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

// The standard puts the minute's edge within 0.1 s of the end of the 4A:
// for every edge in five minutes exactly one 4A, whose end lies within
// half a group of it and which carries the minute that begins there.
TEST_P(ClockEdgeTest, TheClockTimeGroupEndsAtTheMinuteEdge)
{
    rds::RdsState s = fullState();
    s.localOffset = 0;
    const rds::RdsClock base{2024, 6, 1, 12, 29, 30};
    const std::uint64_t phase = GetParam().phaseNs;
    rds::GroupEncoder e;
    std::vector<std::int64_t> errors;  // group end minus edge, ns
    int minute = 30;
    for (std::uint64_t k = 0; k < 3426; ++k) {  // five minutes of groups
        const std::uint64_t start = rds::groupStartNs(k) + phase;
        s.clock = clockAt(base, start);
        const Group g = e.next(s);
        if (g.type() != 4)
            continue;
        const auto end = static_cast<std::int64_t>(rds::groupStartNs(k + 1) + phase);
        const std::int64_t edge = (30 + std::int64_t{minute - 30} * 60) * 1'000'000'000;
        errors.push_back(end - edge);
        EXPECT_EQ(g.blocks[3] >> 6 & 0x3F, minute % 60) << "the minute that begins at the edge";
        ++minute;
    }
    ASSERT_EQ(errors.size(), 5u);
    for (std::int64_t err : errors) {
        EXPECT_LE(std::abs(err), static_cast<std::int64_t>(rds::groupsNs(1) / 2 + 1)) << err;
        EXPECT_LE(std::abs(err), 100'000'000);
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, ClockEdgeTest, ::testing::ValuesIn(edgeCases));

TEST(GroupClockTest, ElevenPointFourGroupsASecondExactly)
{
    EXPECT_EQ(rds::groupStartNs(1), 87578947u);
    EXPECT_EQ(rds::groupStartNs(2375), 208'000'000'000u);
    EXPECT_EQ(rds::groupsBegunBy(0), 1u);
    EXPECT_EQ(rds::groupsBegunBy(87578946), 1u);
    EXPECT_EQ(rds::groupsBegunBy(87578947), 2u);
    // A year on, without drift or overflow.
    const std::uint64_t year = 365ull * 86400 * 1'000'000'000;
    const std::uint64_t k = rds::groupsBegunBy(year);
    EXPECT_LE(rds::groupStartNs(k - 1), year);
    EXPECT_GT(rds::groupStartNs(k), year);
}

}  // namespace

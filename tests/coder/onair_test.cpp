// The simulated coder on the air: its groups on the group clock, from its
// state, with the PS it reports to the PC being the one on the air.
#include <gtest/gtest.h>

#include "coder/codermodel.h"
#include "rds/blocksync.h"
#include "rds/groupbits.h"
#include "rds/groupclock.h"
#include "rds/receiver.h"

namespace {

constexpr std::uint64_t secondNs = 1'000'000'000;

struct Air {
    CoderModel coder;
    std::vector<OnAirGroup> groups;
    rds::BlockSync sync;
    rds::Receiver rx;

    explicit Air(CoderVariant v = CoderVariant::q47) : coder(v)
    {
        coder.onAir().setListener([this](const OnAirGroup& g) {
            groups.push_back(g);
            if (g.signal.test != rds::TestPattern::none)
                return;
            for (std::uint8_t b : rds::groupToBits(g.group))
                if (auto got = sync.bit(b))
                    rx.take(*got);
        });
    }
    // Runs the model's clock for a while, in steps of 10 ms.
    void run(std::uint64_t from, std::uint64_t ns)
    {
        for (std::uint64_t t = from; t <= from + ns; t += 10'000'000)
            coder.tick(t);
    }
};

TEST(OnAirTest, GroupsBeginOnTheGroupClock)
{
    Air air;
    air.run(5 * secondNs, 2 * secondNs);
    ASSERT_EQ(air.groups.size(), rds::groupsBegunBy(2 * secondNs));
    for (const OnAirGroup& g : air.groups)
        EXPECT_EQ(g.at, 5 * secondNs + rds::groupStartNs(g.index));
}

TEST(OnAirTest, TheCoderStateGoesOnTheAir)
{
    Air air;
    CoderState& s = air.coder.state();
    s.pi = 0x1234;
    s.pty = 0;
    s.ta = true;
    s.di = 0xA;
    s.afCodes = {227, 1, 2, 250, 20};
    s.textB = "BEE" + std::string(29, ' ');
    s.abFlag = true;  // text B on the air
    s.localTime = -2;  // half hours: UTC-1
    s.psGroups = 0;    // the first name stays
    s.clock = {50, 58, 23, 31, 11, 99, 0};  // 23:58:50 on 31 December 1999
    s.clockSet = true;
    air.run(0, 72 * secondNs);              // two minutes begin: the second clock time confirms the first
    const rds::ReceiverView& v = air.rx.view();
    EXPECT_EQ(v.pi, 0x1234);
    EXPECT_EQ(v.pty, 0);
    EXPECT_EQ(v.ta, true);
    EXPECT_EQ(v.di, 0xA);
    EXPECT_EQ(v.ps, "Q47 SIM ");
    EXPECT_EQ(v.radioText, "BEE");
    EXPECT_EQ(v.af, (std::vector<rds::AfFrequency>{{false, 1}, {false, 2}, {true, 20}}));
    // The new year begins at 00:00 local, 01:00 UTC.
    EXPECT_EQ(v.clock, (rds::ClockTime{2000, 1, 1, 0, 0, -2, 1, 0}));
}

TEST(OnAirTest, TheReportedPsIsTheOneOnTheAir)
{
    Air air;
    CoderState& s = air.coder.state();
    s.psNames = {makePsName("ONE"), makePsName("TWO"), makePsName("THREE")};
    s.psGroups = 5;
    s.restartPs(air.coder.variant());
    std::vector<std::string> reported;
    air.coder.onAir().setListener([&](const OnAirGroup& g) {
        // Each 0A group carries two characters of the field the coder reports.
        const int seg = g.group.blocks[1] & 3;
        if (g.group.type() == 0) {
            EXPECT_EQ(g.group.blocks[3] >> 8, s.currentPs[2 * seg]);
            EXPECT_EQ(g.group.blocks[3] & 0xFF, s.currentPs[2 * seg + 1]);
        }
        const std::string name(s.currentPs.begin(), s.currentPs.end());
        if (reported.empty() || reported.back() != name)
            reported.push_back(name);
    });
    air.run(0, 3 * secondNs);
    EXPECT_EQ(reported, (std::vector<std::string>{"ONE     ", "TWO     ", "THREE   ", "ONE     ", "TWO     ",
                                                  "THREE   ", "ONE     "}));
    // The model names the next change as its next tick.
    const std::uint64_t next = air.coder.nextTickAt();
    EXPECT_EQ(next, *air.coder.onAir().nextPsChangeAt(s, air.coder.variant()));
}

// The PC's texts are CP437; on the air they are in the RDS table, and the
// coder still reports the name on the air as the PC sent it.
TEST(OnAirTest, TextsGoOnTheAirInTheRdsTable)
{
    Air air;
    CoderState& s = air.coder.state();
    s.psNames = {makePsName("K\x94ln")};  // "Köln", CP437 ö
    s.restartPs(air.coder.variant());
    s.textA = "Gr\x81\xE1" "e ^" + std::string(29, ' ');  // "Grüße ^"
    air.run(0, 5 * secondNs);
    EXPECT_EQ(air.rx.view().ps, "K\x97ln    ");
    EXPECT_EQ(air.rx.view().radioText, "Gr\x99\x8D" "e");  // the "^" a space, the blanks not sent
    EXPECT_EQ(s.currentPs, makePsName("K\x94ln"));
}

TEST(OnAirTest, TestCodesSendTheirPatternAndEndTestGoesBackToData)
{
    Air air;
    CoderState& s = air.coder.state();
    air.run(0, secondNs / 2);
    const struct {
        std::uint16_t code;
        rds::TestPattern pattern;
    } cases[] = {{7, rds::TestPattern::zeros}, {8, rds::TestPattern::ones}, {9, rds::TestPattern::alternating}, {0, rds::TestPattern::none}};
    std::uint64_t t = secondNs;
    for (const auto& c : cases) {
        s.testSignal = c.code;
        air.groups.clear();
        air.run(t, secondNs / 2);
        t += secondNs;
        ASSERT_FALSE(air.groups.empty());
        for (const OnAirGroup& g : air.groups)
            EXPECT_EQ(g.signal.test, c.pattern) << c.code;
    }
}

TEST(OnAirTest, AfterALongStopOnlyTheLastTenSecondsReachTheListener)
{
    Air air;
    CoderState& s = air.coder.state();
    s.psNames = {makePsName("ONE"), makePsName("TWO")};
    s.psGroups = 5;  // a burst and its 2A a name
    s.restartPs(air.coder.variant());
    air.coder.tick(0);
    air.groups.clear();
    const std::uint64_t hour = 3600 * secondNs;
    air.coder.tick(hour);
    ASSERT_EQ(air.groups.size(), OnAir::maxBacklog);
    EXPECT_EQ(air.groups.back().index + 1, rds::groupsBegunBy(hour));
    // The PS moved on with every group made, heard or not.
    EXPECT_EQ(s.psIndex, (rds::groupsBegunBy(hour) - 1) / 5 % 2);
}

}  // namespace

// Every field a coder broadcasts, from its state through the encoder's
// groups, their bits, block sync and the receiver, back as a radio shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "rds/receivertext.h"
#include "rds/blocksync.h"
#include "rds/groupbits.h"
#include "tests/rds/rdsfixture.h"

namespace {

using rds::ReceiverView;
using rds::RdsState;

struct FieldCase {
    const char* name;
    std::function<void(RdsState&)> set;
    std::function<void(const ReceiverView&)> expect;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// The clock at the start of its next minute.
// 0.1 s before the clock's next minute: the next group's turn for the 4A.
void toMinuteEnd(rds::RdsClock& c)
{
    c.second = 59;
    c.nanosecond = 900'000'000;
}

void nextMinute(rds::RdsClock& c)
{
    namespace chr = std::chrono;
    const chr::sys_days day{chr::year{c.year} / chr::month{static_cast<unsigned>(c.month)} /
                            chr::day{static_cast<unsigned>(c.day)}};
    const chr::sys_time<chr::minutes> next = day + chr::hours{c.hour} + chr::minutes{c.minute + 1};
    const chr::sys_days nextDay = chr::floor<chr::days>(next);
    const chr::year_month_day date{nextDay};
    const chr::hh_mm_ss<chr::minutes> time{next - nextDay};
    c = {int(date.year()), static_cast<int>(unsigned(date.month())), static_cast<int>(unsigned(date.day())),
         static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()), 0};
}

rds::ClockTime clockTime(int y, int mo, int d, int h, int mi, int offset, int uh, int um)
{
    return {y, mo, d, h, mi, offset, uh, um};
}

std::vector<rds::AfFrequency> vhf(std::initializer_list<int> codes)
{
    std::vector<rds::AfFrequency> v;
    for (int c : codes)
        v.push_back({false, static_cast<std::uint8_t>(c)});
    return v;
}

const FieldCase fieldCases[] = {
    {"PI 0", [](RdsState& s) { s.pi = 0; }, [](const ReceiverView& v) { EXPECT_EQ(v.pi, 0); }},
    {"PI FFFF", [](RdsState& s) { s.pi = 0xFFFF; }, [](const ReceiverView& v) { EXPECT_EQ(v.pi, 0xFFFF); }},
    {"PS", [](RdsState&) {}, [](const ReceiverView& v) { EXPECT_EQ(v.ps, "HELLO   "); }},
    {"PS of 8 with a byte above 127", [](RdsState& s) { s.psFields = {psField("ABCD\xC4" "FGH")}; },
     [](const ReceiverView& v) { EXPECT_EQ(v.ps, "ABCD\xC4" "FGH"); }},
    {"no PS names: blanks", [](RdsState& s) { s.psFields.clear(); },
     [](const ReceiverView& v) { EXPECT_EQ(v.ps, "        "); }},
    {"radiotext", [](RdsState&) {}, [](const ReceiverView& v) { EXPECT_EQ(v.radioText, "NEWS AT NINE"); }},
    {"radiotext padded to 32", [](RdsState& s) { s.radioText = "NEWS" + std::string(28, ' '); },
     [](const ReceiverView& v) { EXPECT_EQ(v.radioText, "NEWS"); }},
    {"empty radiotext", [](RdsState& s) { s.radioText = std::string(32, ' '); },
     [](const ReceiverView& v) { EXPECT_EQ(v.radioText, ""); }},
    {"radiotext of 63", [](RdsState& s) { s.radioText = std::string(62, 'a') + "z"; },
     [](const ReceiverView& v) { EXPECT_EQ(v.radioText, std::string(62, 'a') + "z"); }},
    {"radiotext of 64, no end mark", [](RdsState& s) { s.radioText = std::string(63, 'b') + "!"; },
     [](const ReceiverView& v) { EXPECT_EQ(v.radioText, std::string(63, 'b') + "!"); }},
    {"PTY 0", [](RdsState& s) { s.pty = 0; }, [](const ReceiverView& v) { EXPECT_EQ(v.pty, 0); }},
    {"PTY 31", [](RdsState& s) { s.pty = 31; }, [](const ReceiverView& v) { EXPECT_EQ(v.pty, 31); }},
    {"TP on, TA off, music", [](RdsState&) {},
     [](const ReceiverView& v) {
         EXPECT_EQ(v.tp, true);
         EXPECT_EQ(v.ta, false);
         EXPECT_EQ(v.music, true);
     }},
    {"TP off, TA on, speech",
     [](RdsState& s) {
         s.tp = false;
         s.ta = true;
         s.music = false;
     },
     [](const ReceiverView& v) {
         EXPECT_EQ(v.tp, false);
         EXPECT_EQ(v.ta, true);
         EXPECT_EQ(v.music, false);
     }},
    {"DI 0", [](RdsState& s) { s.di = 0; }, [](const ReceiverView& v) { EXPECT_EQ(v.di, 0); }},
    {"DI d1", [](RdsState& s) { s.di = 2; }, [](const ReceiverView& v) { EXPECT_EQ(v.di, 2); }},
    {"DI d2 d3", [](RdsState& s) { s.di = 12; }, [](const ReceiverView& v) { EXPECT_EQ(v.di, 12); }},
    {"DI all", [](RdsState& s) { s.di = 15; }, [](const ReceiverView& v) { EXPECT_EQ(v.di, 15); }},
    {"no AF", [](RdsState& s) { s.afCodes.clear(); },
     [](const ReceiverView& v) { EXPECT_EQ(v.af, std::vector<rds::AfFrequency>{}); }},
    {"three AFs", [](RdsState&) {}, [](const ReceiverView& v) { EXPECT_EQ(v.af, vhf({1, 100, 204})); }},
    {"VHF and LF/MF", [](RdsState& s) { s.afCodes = {250, 16, 7, 250, 1}; },
     [](const ReceiverView& v) {
         std::vector<rds::AfFrequency> want = vhf({7});
         want.push_back({true, 16});
         want.push_back({true, 1});
         EXPECT_EQ(v.af, want);
         ASSERT_TRUE(v.af);
         EXPECT_EQ(rds::afText((*v.af)[1]), "531 kHz");
         EXPECT_EQ(rds::afText((*v.af)[2]), "153 kHz");
         EXPECT_EQ(rds::afText((*v.af)[0]), "88.2 MHz");
     }},
    {"25 AFs", [](RdsState& s) { s.afCodes.assign(25, 50); },
     [](const ReceiverView& v) { EXPECT_EQ(v.af, std::vector<rds::AfFrequency>(25, {false, 50})); }},
    {"clock UTC+1 across the year's end", [](RdsState&) {},
     [](const ReceiverView& v) { EXPECT_EQ(v.clock, clockTime(2000, 1, 1, 0, 0, 2, 23, 0)); }},
    {"clock UTC-4:30 on a leap day",
     [](RdsState& s) {
         s.clock = {2024, 2, 29, 21, 45, 30};
         s.localOffset = -9;
     },
     [](const ReceiverView& v) { EXPECT_EQ(v.clock, clockTime(2024, 2, 29, 21, 47, -9, 2, 17)); }},
    {"clock UTC", [](RdsState& s) {
         s.clock = {2000, 1, 1, 0, 0, 30};
         s.localOffset = 0;
     },
     [](const ReceiverView& v) { EXPECT_EQ(v.clock, clockTime(2000, 1, 1, 0, 2, 0, 0, 2)); }},
    {"no clock", [](RdsState& s) { s.clockValid = false; },
     [](const ReceiverView& v) { EXPECT_FALSE(v.clock); }},
};

class RoundTripTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RoundTripTest, TheReceiverShowsWhatTheCoderSends)
{
    RdsState s = fullState();
    GetParam().set(s);
    // Five groups on the state as set, then twice the clock stands 0.1 s
    // before its next minute (the 4A's turn) and 100 groups follow: a
    // clock time is shown when the next one confirms it.
    rds::GroupEncoder e;
    std::vector<rds::Group> groups = encode(e, s, 5);
    for (int minute = 0; minute < 2; ++minute) {
        toMinuteEnd(s.clock);
        const std::vector<rds::Group> more = encode(e, s, 100);
        groups.insert(groups.end(), more.begin(), more.end());
        nextMinute(s.clock);
    }
    const rds::Receiver rx = receiveBits(groups);
    GetParam().expect(rx.view());
    EXPECT_EQ(rx.counts().groups, groups.size());
    EXPECT_EQ(rx.counts().incomplete, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fields, RoundTripTest, ::testing::ValuesIn(fieldCases));

TEST(RoundTripTest, PsAsItChangesNeverMixesTwoNames)
{
    RdsState s = fullState();
    s.psFields = {psField("FIRST"), psField("SECOND"), psField("THIRD")};
    s.psGroups = 6;  // a name for six groups, its four segments in a row first
    rds::GroupEncoder e;
    const std::vector<rds::Group> groups = encode(e, s, 60);
    rds::BlockSync sync;
    rds::Receiver rx;
    std::vector<std::string> shown;
    for (const rds::Group& g : groups)
        for (std::uint8_t b : rds::groupToBits(g))
            if (auto got = sync.bit(b)) {
                rx.take(*got);
                if (rx.view().ps && (shown.empty() || shown.back() != *rx.view().ps))
                    shown.push_back(*rx.view().ps);
            }
    ASSERT_GE(shown.size(), 6u);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], std::vector<std::string>({"FIRST   ", "SECOND  ", "THIRD   "})[i % 3]);
}

TEST(ReceiverTextTest, ShowsEveryFieldOnItsLine)
{
    RdsState s = fullState();
    s.afCodes = {1, 250, 16};
    rds::GroupEncoder e;
    std::vector<rds::Group> groups = encode(e, s, 3);
    s.clock = {1999, 12, 31, 23, 58, 0};
    for (int minute = 0; minute < 2; ++minute) {
        toMinuteEnd(s.clock);
        const std::vector<rds::Group> more = encode(e, s, 30);
        groups.insert(groups.end(), more.begin(), more.end());
        nextMinute(s.clock);
    }
    const rds::Receiver rx = receiveBits(groups);
    const std::vector<std::string> lines = rds::receiverLines(rx.view(), rx.counts());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "PI    D3C1",
                         "PS    [HELLO   ]",
                         "RT    [NEWS AT NINE]",
                         "PTY   10 Pop music",
                         "TP on  TA off  music",
                         "DI    stereo",
                         "AF    87.6 MHz, 531 kHz",
                         "CT    2000-01-01 00:00 (UTC+1:00)",
                         "Groups 63  0A 42  2A 19  4A 2  incomplete 0",
                         "RDS   block errors 0.0 % of the last 100, 0.0 % of 252",
                     }));
    EXPECT_EQ(rds::receiverChanges(ReceiverView{}, rx.view()).front(), "PI D3C1");
}

// What the operator typed, read back: the RDS table's bytes as UTF-8.
TEST(ReceiverTextTest, ShowsTheRdsTableAsUnicode)
{
    ReceiverView v;
    v.ps = "K\x97ln  \x0D ";
    v.radioText = "Gr\x99\x8D" "e aus K\x97ln \xD1\xD7\xD9 \x82";
    const std::vector<std::string> lines = rds::receiverLines(v, {});
    EXPECT_EQ(lines[1], "PS    [Köln  . ]");
    EXPECT_EQ(lines[2], "RT    [Grüße aus Köln ÄÖÜ é]");
    EXPECT_EQ(rds::receiverChanges(ReceiverView{}, v)[1], "RT Grüße aus Köln ÄÖÜ é");
}

}  // namespace

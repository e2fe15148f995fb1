// The receiver's confirmation: a field shows only once confirmed, a
// damaged or lost group never makes up a value, and a lost signal clears
// the view. Each case is a stream of groups into the receiver.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "rds/receiver.h"

namespace {

using rds::Group;
using rds::ReceiverView;

constexpr std::uint16_t station = 0xC201;

// Block 2 with PTY 10 and TP, the type and what follows.
std::uint16_t blockB(int type, int rest) { return static_cast<std::uint16_t>(type << 12 | 0x0400 | 10 << 5 | rest); }

std::uint16_t chars(const char* two) { return static_cast<std::uint16_t>(two[0] << 8 | two[1]); }

// A 0A group (music) with PS segment seg and an AF pair.
Group ps(int seg, const char* two, std::uint16_t af = 0xE0CD)
{
    return {{station, blockB(0, 0x08 | seg), af, chars(two)}};
}

// The four 0A groups of a name, in order.
std::vector<Group> name(const char* eight)
{
    std::vector<Group> g;
    for (int seg = 0; seg < 4; ++seg)
        g.push_back(ps(seg, eight + 2 * seg));
    return g;
}

Group rt(int seg, bool ab, const char* four)
{
    return {{station, blockB(2, (ab ? 0x10 : 0) | seg), chars(four), chars(four + 2)}};
}

// "NEWS AT NINE": three segments and the end mark.
std::vector<Group> news(bool ab)
{
    return {rt(0, ab, "NEWS"), rt(1, ab, " AT "), rt(2, ab, "NINE"), rt(3, ab, "\r   ")};
}

// A 4A group: 1 March 2026 (MJD 61100), the UTC hour and minute, UTC+1.
Group clock(int hour, int minute)
{
    const std::uint32_t mjd = 61100;
    return {{station, blockB(4, static_cast<int>(mjd >> 15)), static_cast<std::uint16_t>((mjd & 0x7FFF) << 1 | hour >> 4),
             static_cast<std::uint16_t>((hour & 0xF) << 12 | minute << 6 | 2)}};
}

Group damaged(Group g, std::initializer_list<int> blocks)
{
    for (int b : blocks) {
        g.valid[static_cast<std::size_t>(b)] = false;
        g.blocks[static_cast<std::size_t>(b)] = 0;
    }
    return g;
}

Group withPi(Group g, std::uint16_t pi)
{
    g.blocks[0] = pi;
    return g;
}

std::vector<Group> repeat(const Group& g, int n) { return std::vector<Group>(static_cast<std::size_t>(n), g); }

std::vector<Group> operator+(std::vector<Group> a, const std::vector<Group>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Group none = damaged(ps(0, "  "), {0, 1, 2, 3});

struct ReceiverCase {
    const char* name;
    std::vector<Group> groups;
    std::function<void(const rds::Receiver&)> expect;
};

void PrintTo(const ReceiverCase& c, std::ostream* os) { *os << c.name; }

std::vector<rds::AfFrequency> vhf(std::initializer_list<int> codes)
{
    std::vector<rds::AfFrequency> v;
    for (int c : codes)
        v.push_back({false, static_cast<std::uint8_t>(c)});
    return v;
}

const ReceiverCase cases[] = {
    {"one group shows nothing but the signal", {ps(0, "HE")},
     [](const rds::Receiver& r) {
         const ReceiverView& v = r.view();
         EXPECT_TRUE(v.signal);
         EXPECT_FALSE(v.pi || v.pty || v.tp || v.ta || v.music || v.ps || v.di);
     }},
    {"two agreeing groups show PI, PTY and the flags", {ps(0, "HE"), ps(1, "LL")},
     [](const rds::Receiver& r) {
         const ReceiverView& v = r.view();
         EXPECT_EQ(v.pi, station);
         EXPECT_EQ(v.pty, 10);
         EXPECT_EQ(v.tp, true);
         EXPECT_EQ(v.ta, false);
         EXPECT_EQ(v.music, true);
     }},
    {"another PI between breaks the row", {ps(0, "HE"), withPi(ps(1, "LL"), 0x1234), ps(2, "O ")},
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().pi); }},
    {"a new PI shows at its second reception",
     {ps(0, "HE"), ps(1, "LL"), withPi(ps(2, "O "), 0x1234)},
     [](const rds::Receiver& r) { EXPECT_EQ(r.view().pi, station); }},
    {"a new PI shows at its second reception, twice",
     {ps(0, "HE"), ps(1, "LL"), withPi(ps(2, "O "), 0x1234), withPi(ps(3, "  "), 0x1234)},
     [](const rds::Receiver& r) { EXPECT_EQ(r.view().pi, 0x1234); }},
    {"a PI of a group with a damaged block 2 still counts",
     {damaged(ps(0, "HE"), {1}), ps(1, "LL")},
     [](const rds::Receiver& r) { EXPECT_EQ(r.view().pi, station); }},
    {"a name whole once is not shown", name("HELLO   "),
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().ps); }},
    {"a name whole twice is", name("HELLO   ") + name("HELLO   "),
     [](const rds::Receiver& r) { EXPECT_EQ(r.view().ps, "HELLO   "); }},
    {"a name with a damaged segment does not count",
     std::vector<Group>{ps(0, "HE"), ps(1, "LL"), damaged(ps(2, "O "), {3}), ps(3, "  ")} + name("HELLO   "),
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().ps); }},
    {"names that take turns show at their second turn",
     name("FIRST   ") + name("SECOND  ") + name("FIRST   "),
     [](const rds::Receiver& r) { EXPECT_EQ(r.view().ps, "FIRST   "); }},
    {"radiotext segments once each are not shown", news(false),
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().radioText); }},
    {"radiotext segments twice each are", news(false) + news(false),
     [](const rds::Receiver& r) { EXPECT_EQ(r.view().radioText, "NEWS AT NINE"); }},
    {"a segment whose receptions differ is not confirmed",
     std::vector<Group>{rt(0, false, "NEWT")} + news(false),
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().radioText); }},
    {"the A/B bit changing starts the segments again",
     std::vector<Group>{rt(0, false, "NEWS"), rt(1, false, " AT "), rt(2, false, "NINE"), rt(3, false, "\r   ")} +
         std::vector<Group>{rt(0, true, "NEWS"), rt(1, true, " AT "), rt(2, true, "NINE"), rt(3, true, "\r   ")},
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().radioText); }},
    {"a new text shows only when whole, the old one till then",
     news(false) + news(false) + std::vector<Group>{rt(0, true, "SPOR"), rt(0, true, "SPOR"), rt(1, true, "T\r  ")},
     [](const rds::Receiver& r) { EXPECT_EQ(r.view().radioText, "NEWS AT NINE"); }},
    {"an AF list twice in a row shows",
     {ps(0, "HE", 0xE301), ps(1, "LL", 0x64CD), ps(2, "O ", 0xFA10), ps(3, "  ", 0xE301), ps(0, "HE", 0x64CD),
      ps(1, "LL", 0xFA10)},
     [](const rds::Receiver& r) {
         std::vector<rds::AfFrequency> want = vhf({1, 100});
         want.push_back({true, 16});
         EXPECT_EQ(r.view().af, want);
     }},
    // 227 1 | 100 205 | 250 16, and twice the 0As with the third pair and
    // the next first one lost: collected on regardless, 87.6, 97.5 and
    // 97.5 MHz twice.
    {"a lost 0A starts the AF list again",
     {ps(0, "HE", 0xE301), ps(1, "LL", 0x64CD), damaged(ps(2, "O ", 0xFA10), {1}), damaged(ps(3, "  ", 0xE301), {1}),
      ps(0, "HE", 0x64CD), ps(1, "LL", 0xFA10), ps(2, "O ", 0xE301), ps(3, "  ", 0x64CD),
      damaged(ps(0, "HE", 0xFA10), {1}), damaged(ps(1, "LL", 0xE301), {1}), ps(2, "O ", 0x64CD)},
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().af); }},
    {"a clock time the next minute's confirms", std::vector<Group>{clock(11, 0)} + repeat(ps(0, "HE"), 684) +
                                                    std::vector<Group>{clock(11, 1)},
     [](const rds::Receiver& r) { EXPECT_EQ(r.view().clock, (rds::ClockTime{2026, 3, 1, 12, 1, 2, 11, 1})); }},
    {"one clock time is not shown", std::vector<Group>{clock(11, 0)} + repeat(ps(0, "HE"), 20),
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().clock); }},
    {"a clock time further on than the groups between is not",
     std::vector<Group>{clock(11, 0)} + repeat(ps(0, "HE"), 20) + std::vector<Group>{clock(11, 5)},
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().clock); }},
    {"twelve damaged blocks in a row lose the signal and the fields",
     name("HELLO   ") + name("HELLO   ") + repeat(none, 3),
     [](const rds::Receiver& r) {
         EXPECT_EQ(r.view(), ReceiverView{});
         EXPECT_EQ(r.counts().badBlocks, 12u);
     }},
    {"eleven do not",
     name("HELLO   ") + name("HELLO   ") + repeat(none, 2) + std::vector<Group>{damaged(ps(0, "HE"), {0, 1, 2})},
     [](const rds::Receiver& r) {
         EXPECT_TRUE(r.view().signal);
         EXPECT_EQ(r.view().ps, "HELLO   ");
     }},
    {"after a lost signal, everything is confirmed again",
     name("HELLO   ") + name("HELLO   ") + repeat(none, 3) + name("HELLO   "),
     [](const rds::Receiver& r) {
         EXPECT_TRUE(r.view().signal);
         EXPECT_EQ(r.view().pi, station);
         EXPECT_FALSE(r.view().ps);
     }},
    {"a group with one intact block does not bring the signal back",
     repeat(none, 3) + std::vector<Group>{damaged(ps(0, "HE"), {1, 2, 3})},
     [](const rds::Receiver& r) { EXPECT_FALSE(r.view().signal); }},
    {"the block error rate: of the last 100 blocks and since the start",
     repeat(ps(0, "HE"), 20) + repeat(damaged(ps(1, "LL"), {3}), 30),
     [](const rds::Receiver& r) {
         EXPECT_EQ(r.counts().blocks, 200u);
         EXPECT_EQ(r.counts().badBlocks, 30u);
         EXPECT_EQ(r.counts().recent, 100);
         EXPECT_EQ(r.counts().recentBad, 25);
     }},
};

class ReceiverTest : public ::testing::TestWithParam<ReceiverCase> {};

TEST_P(ReceiverTest, ShowsAFieldOnlyOnceConfirmed)
{
    rds::Receiver r;
    for (const Group& g : GetParam().groups)
        r.take(g);
    GetParam().expect(r);
}

INSTANTIATE_TEST_SUITE_P(Streams, ReceiverTest, ::testing::ValuesIn(cases));

TEST(ReceiverTest, ALostSyncClearsTheViewAndItsConfirmations)
{
    rds::Receiver r;
    for (const Group& g : name("HELLO   ") + name("HELLO   ") + news(false) + news(false))
        r.take(g);
    ASSERT_EQ(r.view().ps, "HELLO   ");
    r.lost();
    EXPECT_EQ(r.view(), ReceiverView{});
    EXPECT_EQ(r.counts().blocks, 64u);  // the counts stay
    // One reception each after it is not enough.
    for (const Group& g : name("HELLO   ") + news(false))
        r.take(g);
    EXPECT_TRUE(r.view().signal);
    EXPECT_FALSE(r.view().ps);
    EXPECT_FALSE(r.view().radioText);
}

}  // namespace

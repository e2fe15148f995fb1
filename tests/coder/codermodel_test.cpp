// The coder model against frames built by hand on the PC's side: polls and
// their reply sequences, commands and their acknowledgements, the state that
// moves with the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "coder/codermodel.h"
#include "rds/groupclock.h"
#include "tests/coder/pcside.h"

namespace {

std::string text(const Bytes& b, std::size_t from = 0)
{
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(from), b.end());
}

std::uint16_t word(const Bytes& b, std::size_t at = 0)
{
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

Bytes ack(const Bytes& payload)
{
    const framecheck::Block c = frameCheck(payload);
    return Bytes(c.begin(), c.end());
}

struct CoderTest : ::testing::Test {
    CoderModel coder{CoderVariant::q47};
    Line line{coder};
};

TEST(PcSide, FrameMatchesTheWorkedExample)
{
    // The poll with link state 2, byte for byte as the PC sends it.
    EXPECT_EQ(commandFrame(pollPayload(2)),
              (Bytes{0xFF, 0xFB, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x00, 0x00, 0x02,
                     0x06, 0x42, 0x76, 0x11, 0x2F}));
}

TEST_F(CoderTest, FullReportAfterLinkState2)
{
    const ReplyReading r = line.poll(2);
    ASSERT_TRUE(r.ended) << r.error;
    EXPECT_EQ(r.error, "");
    // Every setting under its item code.
    for (std::uint16_t code : {1, 2, 3, 4, 16, 18, 21, 24, 24 + 1, 26, 256 + 10, 160 + 1})
        EXPECT_NE(r.find(code), nullptr) << "item " << code;
    for (std::uint16_t sub : {3, 4, 5})
        EXPECT_NE(r.find(0, sub), nullptr) << "sub-code " << sub;
    ASSERT_NE(r.psList(), nullptr);
    ASSERT_NE(r.psGroups(), nullptr);
    EXPECT_EQ(word(r.psGroups()->data, 2), 40);
    EXPECT_EQ(text(r.psList()->data, 2), "Q47 SIM RDS     ");
    EXPECT_EQ(text(r.find(2)->data), "Q47 SIM ");
    EXPECT_EQ(word(r.find(3)->data), 0xD3A1);
    // The Q47 has no scheduled texts.
    EXPECT_EQ(r.find(6), nullptr);
    EXPECT_EQ(r.find(7), nullptr);
    EXPECT_EQ(r.find(240), nullptr);
    // Status: a running DSP, no test, the clock.
    const Bytes& status = r.find(0, 3)->data;
    EXPECT_EQ(status[8], 0x01);
    EXPECT_EQ(status[14], 100);  // 2000
}

TEST(CoderVariants, Q47vrt2ReportsItsScheduleAndRegisters)
{
    CoderModel coder{CoderVariant::q47vrt2};
    Line line{coder};
    const ReplyReading r = line.poll(2);
    ASSERT_TRUE(r.ended) << r.error;
    ASSERT_NE(r.find(6), nullptr);
    ASSERT_NE(r.find(7), nullptr);
    for (std::uint16_t code = 240; code <= 255; ++code)
        EXPECT_NE(r.find(code), nullptr) << code;
    EXPECT_EQ(word(r.find(7)->data), 0);  // no texts yet
}

TEST_F(CoderTest, LongFullReportVerifiesThroughout)
{
    coder.state().afCodes.assign(1024, 0x5A);
    const Bytes reply = line.send(pollPayload(2));
    EXPECT_GT(reply.size(), 1000u);
    const ReplyReading r = readReplies(pollPayload(2), reply);
    ASSERT_TRUE(r.ended) << r.error;
    EXPECT_EQ(word(r.find(1)->data), 1024);
}

TEST_F(CoderTest, LinkState1ReportsOnlyChanges)
{
    coder.state().psGroups = 0;  // hold the PS until the quiet poll is done
    ASSERT_TRUE(line.poll(2).ended);
    // Nothing changed: only the end item.
    const Bytes quiet = line.send(pollPayload(1));
    EXPECT_EQ(quiet.size(), 4u + 5u);
    const ReplyReading r0 = readReplies(pollPayload(1), quiet);
    EXPECT_TRUE(r0.ended) << r0.error;
    EXPECT_TRUE(r0.items.empty());

    // The PS moves on after its groups (2 groups: about 0.18 s), before the
    // status's next second.
    coder.state().psGroups = 2;
    line.wait(psChangeNs(2));
    const ReplyReading r1 = line.poll(1);
    ASSERT_TRUE(r1.ended) << r1.error;
    ASSERT_EQ(r1.items.size(), 1u);
    EXPECT_EQ(r1.items[0].code, 2);
    EXPECT_EQ(text(r1.items[0].data), "RDS     ");

    // A second later the status comes with the running clock.
    line.wait(1000 * msNs);
    const ReplyReading r2 = line.poll(1);
    ASSERT_TRUE(r2.ended) << r2.error;
    ASSERT_NE(r2.find(0, 3), nullptr);
    EXPECT_GE(r2.find(0, 3)->data[9], 1);  // seconds
    EXPECT_EQ(r2.find(3), nullptr);

    // Link state 2 again (the PC lost a cycle): everything.
    EXPECT_NE(line.poll(2).find(3), nullptr);
}

struct CommandCase {
    const char* name;
    Bytes payload;
    std::uint16_t code;  // the item that reports the setting
    std::uint16_t sub;
    Bytes reported;  // its payload in the next report
    // Items that change with it, as (code, sub-code): the PS on the air when
    // a new sequence starts, the status when the frame took over a second.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> also = {};
    CoderVariant variant = CoderVariant::q47;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

std::string blanks(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// Eight PS names, the most the coder takes.
const std::string eightNames = "NEWS    SPORT   TRAFFIC WEATHER MUSIC   JAZZ    CLASSIC NIGHT   ";

// The largest text list the coder takes: 256 texts of 7 characters and
// their NULs, 2048 bytes; with `extra` characters more in the last text.
std::string scheduleTexts(std::size_t extra = 0)
{
    std::string texts;
    for (int i = 0; i < 256; ++i) {
        const std::string number = std::to_string(i);
        texts += "PS" + std::string(3 - number.size(), '0') + number + "AB";
        if (i == 255)
            texts.append(extra, 'X');
        texts.push_back('\0');
    }
    return texts;
}

Bytes textList(const std::string& texts)
{
    const auto n = static_cast<std::uint16_t>(texts.size());
    return withText({0, 7, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}, texts);
}

const CommandCase commandCases[] = {
    {"PI", {0x00, 0x03, 0x12, 0x34}, 3, 0, {0x12, 0x34}},
    {"local time difference", {0x00, 0x04, 0xFF, 0xFE}, 4, 0, {0xFF, 0xFE}},
    {"TP on", {0x00, 0x11}, 17, 0, {}},
    {"TA on", {0x00, 0x13}, 19, 0, {}},
    {"speech", {0x00, 0x14}, 20, 0, {}},
    {"flag B", {0x00, 0x1B}, 27, 0, {}},
    {"DI d0 d2", {0x00, 0xA5}, 0xA5, 0, {}},
    {"PTY alarm", {0x01, 0x1F}, 0x11F, 0, {}},
    {"AF list", {0x00, 0x01, 0x00, 0x03, 0xE2, 0x01, 0x5A}, 1, 0, {0x00, 0x03, 0xE2, 0x01, 0x5A}},
    {"empty AF list", {0x00, 0x01, 0x00, 0x00}, 1, 0, {0x00, 0x00}},
    {"radiotext A short", withText({0x00, 0x16}, blanks("HELLO", 32)), 22, 0,
     withText({}, blanks("HELLO", 32))},
    {"radiotext B long", withText({0x00, 0x19}, blanks("NEWS AT NINE", 64)), 25, 0,
     withText({}, blanks("NEWS AT NINE", 64))},
    {"amplitude", {0, 0, 0, 4, 0x0D, 0xB8}, 0, 4, {0x0D, 0xB8}},
    {"phase", {0, 0, 0, 5, 0x07, 0x17}, 0, 5, {0x07, 0x17}},
    {"groups per PS change", {0, 0, 0, 11, 0, 0, 0, 60}, 0, 11, {0, 0, 0, 60}},
    {"PS names", withText({0, 0, 0, 11, 0, 2}, "RADIO   TRAFFIC1"), 0, 11,
     withText({0, 2}, "RADIO   TRAFFIC1"), {{2, 0}}},
    {"eight PS names", withText({0, 0, 0, 11, 0, 8}, eightNames), 0, 11, withText({0, 8}, eightNames), {{2, 0}}},
    // 2061 bytes on the line take 2.6 s: the status's clock moves meanwhile.
    {"largest frame: 2048 bytes of PS texts", textList(scheduleTexts()), 7, 0,
     withText({0x08, 0x00}, scheduleTexts()), {{6, 0}, {2, 0}, {0, 3}}, CoderVariant::q47vrt2},
};

struct CommandTest : ::testing::TestWithParam<CommandCase> {
    CoderModel coder{GetParam().variant};
    Line line{coder};
};

// The change is reported once, in the next changes-only reply, and then no
// more: the reply after that is the end item alone.
TEST_P(CommandTest, AcknowledgedAppliedAndReportedOnce)
{
    const CommandCase& c = GetParam();
    ASSERT_TRUE(line.poll(2).ended);
    EXPECT_EQ(line.send(c.payload), ack(c.payload));
    EXPECT_EQ(coder.counters().ignored, 0u);
    const ReplyReading r = line.poll(1);
    ASSERT_TRUE(r.ended) << r.error;
    const ReplyItem* item = nullptr;
    for (const ReplyItem& i : r.items)
        if (i.code == c.code && i.sub == c.sub && (c.sub != 11 || i.data.size() == c.reported.size()))
            item = &i;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data, c.reported);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> got, expected = c.also;
    for (const ReplyItem& i : r.items)
        got.push_back({i.code, i.sub});
    expected.push_back({c.code, c.sub});
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);

    // The status comes each second by itself: a row whose frames take
    // seconds on the line sees it again.
    const bool clockMoves = std::count(c.also.begin(), c.also.end(), std::pair<std::uint16_t, std::uint16_t>{0, 3}) != 0;
    const ReplyReading next = line.poll(1);
    EXPECT_TRUE(next.ended) << next.error;
    for (const ReplyItem& i : next.items)
        EXPECT_TRUE(clockMoves && i.code == 0 && i.sub == 3) << "reported again: " << i.code << "/" << i.sub;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTest, ::testing::ValuesIn(commandCases));

TEST_F(CoderTest, NewPsNamesGoOnTheAir)
{
    ASSERT_TRUE(line.poll(2).ended);
    line.send(withText({0, 0, 0, 11, 0, 2}, "RADIO   TRAFFIC1"));
    const ReplyReading r = line.poll(1);
    ASSERT_NE(r.find(2), nullptr);
    EXPECT_EQ(text(r.find(2)->data), "RADIO   ");
    line.wait(psChangeNs(40));
    EXPECT_EQ(text(line.poll(1).find(2)->data), "TRAFFIC1");
}

TEST_F(CoderTest, TestCodesAreCommands)
{
    ASSERT_TRUE(line.poll(2).ended);
    for (std::uint8_t code : {7, 8, 9, 10}) {
        const Bytes payload{0, 0, 0, code};
        EXPECT_EQ(line.send(payload), ack(payload)) << int(code);
        const ReplyReading r = line.poll(1);
        ASSERT_NE(r.find(0, 3), nullptr) << int(code);
        // Status bit 2: test mode, until "End test".
        EXPECT_EQ(r.find(0, 3)->data[8], code == 10 ? 0x01 : 0x05) << int(code);
    }
    EXPECT_EQ(coder.counters().polls, 5u);
    EXPECT_EQ(coder.counters().commands, 4u);
}

TEST_F(CoderTest, ClockIsSetAndRuns)
{
    // 31 December 2026, 23:59:58, weekday sent wrong on purpose.
    const Bytes set{0, 0, 0, 6, 58, 59, 23, 31, 11, 126, 0};
    EXPECT_EQ(line.send(set), ack(set));
    line.wait(2500 * msNs);
    const ReplyReading r = line.poll(2);
    const Bytes& s = r.find(0, 3)->data;
    // seconds, minutes, hours, day, month, year, weekday: 1 January 2027, a Friday.
    EXPECT_EQ(Bytes(s.begin() + 9, s.end()), (Bytes{0, 0, 0, 1, 0, 127, 5}));
}

// The clock time on the air: none while the PC has not set the clock (the
// factory's 2000-01-01 is no time to broadcast), then one 4A at each
// minute's edge, the edge within 0.1 s of its end, carrying the minute that
// begins there.
TEST_F(CoderTest, ClockTimeOnlyOnceSetEndingAtEachMinuteEdge)
{
    std::vector<OnAirGroup> clockTimes;
    coder.onAir().setListener([&](const OnAirGroup& g) {
        if (g.group.type() == 4)
            clockTimes.push_back(g);
    });
    for (int i = 0; i < 750; ++i)  // 75 s
        line.wait(100 * msNs);
    EXPECT_TRUE(clockTimes.empty());
    EXPECT_FALSE(coder.state().clockSet);

    // 31 December 2026, 23:59:50 local, UTC+1 (two half hours).
    line.send({0x00, 0x04, 0x00, 0x02});
    const std::vector<OutByte> acked = line.exchange({0, 0, 0, 6, 50, 59, 23, 31, 11, 126, 0});
    ASSERT_FALSE(acked.empty());
    const std::uint64_t setAt = acked.front().notBefore;  // the frame's end: the second starts there
    EXPECT_TRUE(coder.state().clockSet);
    for (int i = 0; i < 2000; ++i)  // 200 s: edges 10, 70, 130 and 190 s on
        line.wait(100 * msNs);
    ASSERT_EQ(clockTimes.size(), 4u);
    for (std::size_t i = 0; i < clockTimes.size(); ++i) {
        const OnAirGroup& g = clockTimes[i];
        const auto end = static_cast<std::int64_t>(g.at + rds::groupsNs(1));
        const auto edge = static_cast<std::int64_t>(setAt + (10 + 60 * i) * 1'000'000'000);
        EXPECT_LE(std::abs(end - edge), 100'000'000) << "edge " << i << ": the 4A ends " << (end - edge) / 1000 << " us after it";
        // 00:00 local on 1 January 2027 is 23:00 UTC on 31 December 2026, MJD 61405.
        const std::uint32_t mjd = static_cast<std::uint32_t>(g.group.blocks[1] & 3) << 15 | g.group.blocks[2] >> 1;
        const int hour = (g.group.blocks[2] & 1) << 4 | g.group.blocks[3] >> 12;
        EXPECT_EQ(mjd, 61405u);
        EXPECT_EQ(hour, 23);
        EXPECT_EQ(g.group.blocks[3] >> 6 & 0x3F, i);
        EXPECT_EQ(g.group.blocks[3] & 0x3F, 2);
    }
}

struct IgnoredCase {
    const char* name;
    Bytes payload;
};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }

const IgnoredCase ignoredCases[] = {
    {"unknown item code", {0x00, 0x08, 0x00, 0x01}},
    {"AF count beyond the frame", {0x00, 0x01, 0x00, 0x05, 0x01}},
    {"AF count above 1024", {0x00, 0x01, 0x04, 0x01}},
    {"radiotext of 31 characters", withText({0x00, 0x16}, std::string(31, 'x'))},
    {"nine PS names", withText({0, 0, 0, 11, 0, 9}, std::string(72, 'x'))},
    {"31 February", {0, 0, 0, 6, 0, 0, 0, 31, 1, 126, 0}},
    {"item 7 on a Q47", withText({0, 7, 0, 3}, std::string("AB\0", 3))},
    {"item 0 value 5", {0, 0, 0, 5}},
};

struct IgnoredTest : ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredTest, AcknowledgedButChangesNothing)
{
    CoderModel coder{CoderVariant::q47};
    Line line{coder};
    ASSERT_TRUE(line.poll(2).ended);
    const CoderState before = coder.state();
    EXPECT_EQ(line.send(GetParam().payload), ack(GetParam().payload));
    EXPECT_EQ(coder.counters().ignored, 1u);
    EXPECT_TRUE(line.poll(1).items.empty());
    EXPECT_EQ(coder.state().afCodes, before.afCodes);
    EXPECT_EQ(coder.state().psNames, before.psNames);
    EXPECT_EQ(coder.state().clock, before.clock);
}

INSTANTIATE_TEST_SUITE_P(Commands, IgnoredTest, ::testing::ValuesIn(ignoredCases));

// 2049 bytes of texts make a frame one byte longer than the largest the
// coder takes: no acknowledgement, nothing applied, and the next frame is
// taken as usual.
TEST(CoderFrames, OneByteBeyondTheLargestFrameIsRefused)
{
    CoderModel coder{CoderVariant::q47vrt2};
    Line line{coder};
    ASSERT_TRUE(line.poll(2).ended);
    EXPECT_TRUE(line.send(textList(scheduleTexts(1))).empty());
    EXPECT_TRUE(coder.state().scheduleTexts.empty());
    EXPECT_EQ(coder.counters().commands, 0u);
    const ReplyReading r = line.poll(1);
    EXPECT_TRUE(r.ended) << r.error;
    EXPECT_EQ(r.find(7), nullptr);
}

TEST_F(CoderTest, BadFrameCheckIsNeitherAcknowledgedNorApplied)
{
    Bytes frame = commandFrame({0x00, 0x03, 0x12, 0x34});
    frame.back() ^= 0x01;
    for (std::uint8_t b : frame) {
        coder.receive(b, line.now);
        line.now += CoderModel::charTimeNs;
    }
    EXPECT_FALSE(coder.hasOutput());
    EXPECT_EQ(coder.state().pi, 0xD3A1);
    EXPECT_EQ(coder.counters().badFrames, 1u);
    // The next frame is taken as usual.
    EXPECT_EQ(line.send({0x00, 0x03, 0x12, 0x34}), ack({0x00, 0x03, 0x12, 0x34}));
    EXPECT_EQ(coder.state().pi, 0x1234);
}

TEST_F(CoderTest, FindsTheFrameBehindNoiseAndDropsBrokenFrames)
{
    const Bytes pi{0x00, 0x03, 0x12, 0x34};
    Bytes stream{0x00, 0xFF, 0xFF, 0x00, 0x00};  // complement pair, but length 0
    const Bytes badHeader{0xFF, 0xFB, 0x00, 0x04, 0x04, 0x04, 0x05};
    stream.insert(stream.end(), badHeader.begin(), badHeader.end());
    const Bytes good = commandFrame(pi);
    stream.insert(stream.end(), good.begin(), good.end());
    for (std::uint8_t b : stream) {
        coder.receive(b, line.now);
        line.now += CoderModel::charTimeNs;
    }
    std::vector<OutByte> out;
    while (coder.hasOutput())
        out.push_back(coder.popOutput());
    EXPECT_EQ(line.values(out), ack(pi));
    EXPECT_EQ(coder.state().pi, 0x1234);
}

TEST_F(CoderTest, PauseOrLineErrorInsideAFrameDropsIt)
{
    const Bytes frame = commandFrame({0x00, 0x03, 0x12, 0x34});
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (i == 10)
            line.now += FrameReader::frameGapNs + 1;
        coder.receive(frame[i], line.now);
    }
    EXPECT_FALSE(coder.hasOutput());
    for (std::size_t i = 0; i < frame.size(); ++i)
        coder.receive(frame[i], line.now, i == 10 ? lineParityError : 0);
    EXPECT_FALSE(coder.hasOutput());
    EXPECT_EQ(coder.state().pi, 0xD3A1);
}

TEST_F(CoderTest, PcTakingTheLineBackDropsTheUnsentAnswer)
{
    const Bytes poll = commandFrame(pollPayload(2));
    for (std::uint8_t b : poll)
        coder.receive(b, line.now);
    ASSERT_TRUE(coder.hasOutput());
    coder.popOutput();  // a little went out, then the PC turned
    coder.receive(poll[0], line.now);
    EXPECT_FALSE(coder.hasOutput());
    for (std::uint8_t b : poll)
        coder.receive(b, line.now);
    coder.pcTurnedToTransmit(line.now);
    EXPECT_FALSE(coder.hasOutput());
}

TEST(CoderVariants, Q47vrt2ShowsScheduledTextsEightCharactersAtATime)
{
    CoderModel coder{CoderVariant::q47vrt2};
    Line line{coder};
    ASSERT_TRUE(line.poll(2).ended);
    const std::string texts("GOOD MORNING\0AB\0", 16);
    const Bytes list = withText({0, 7, 0, 16}, texts);
    EXPECT_EQ(line.send(list), ack(list));
    std::vector<std::string> shown;
    ReplyReading r = line.poll(1);
    ASSERT_NE(r.find(7), nullptr);
    EXPECT_EQ(text(r.find(7)->data, 2), texts);
    EXPECT_EQ(r.find(6)->data, (Bytes{0, 2, 0, 3}));  // 2 texts in 3 fields
    shown.push_back(text(r.find(2)->data));
    for (int i = 0; i < 3; ++i) {
        line.wait(psChangeNs(40));
        shown.push_back(text(line.poll(1).find(2)->data));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"GOOD MOR", "NING    ", "AB      ", "GOOD MOR"}));
    // An empty list gives the PS field back to the names.
    line.send({0, 7, 0, 0});
    EXPECT_EQ(text(line.poll(1).find(2)->data), "Q47 SIM ");
}

TEST(CoderClockTest, AdvanceCarriesIntoTheDate)
{
    CoderClock c;  // 1 January 2000, a Saturday
    c.advance(59 * 86400 + 3661);
    EXPECT_EQ(c, (CoderClock{1, 1, 1, 29, 1, 100, 2}));  // 29 February 2000, a Tuesday
    EXPECT_FALSE((CoderClock{0, 0, 0, 29, 1, 101, 0}).valid());
    EXPECT_FALSE((CoderClock{60, 0, 0, 1, 0, 101, 0}).valid());
}

}  // namespace

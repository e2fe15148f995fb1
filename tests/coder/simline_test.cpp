// The simulated coder on the PC's line (SimLine): driven by hand, and against
// the real serial driver and communication task on pc's test clock
// (simlinefixture.h), where no real time passes.
#include "coder/simline.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "link/txrequest.h"
#include "pc/platform.h"
#include "tests/coder/pcside.h"
#include "tests/coder/simlinefixture.h"

namespace {

// ---- the line alone, driven by hand on pc's time base ----

constexpr std::int64_t charNs = SimLine::charTimeNs;

struct BareLine : ::testing::Test {
    SimLine sim{CoderVariant::q47, 3};
    void SetUp() override
    {
        sim.setFormat({9600, 8, pc::Parity::even, 2, false});
        sim.service(0);
    }
    // Sends the frame as a driver does: a character whenever THRE is set,
    // the clock moving to the line's next event in between.
    std::int64_t sendFrame(const Bytes& frame, std::int64_t t)
    {
        for (std::uint8_t b : frame) {
            while (!sim.transmitterReady()) {
                t = sim.idleWait({}).deadlineNs;
                sim.service(t);
            }
            sim.transmit(b);
        }
        return t;
    }
};

// The transmitter takes depth characters behind the one in the shift
// register, and then one more each time a character is complete; the loop
// is woken when half the queue is free. Depth 1 is a 16450.
TEST(SimLineQueue, TakesItsDepthAtOnceThenOneACharacterTime)
{
    for (unsigned depth : {1u, 2u, 5u, 18u, 32u}) {
        SCOPED_TRACE("queue depth " + std::to_string(depth));
        SimLine sim(CoderVariant::q47, 3, depth);
        sim.service(0);
        for (unsigned i = 0; i <= depth; ++i) {
            ASSERT_TRUE(sim.transmitterReady()) << i;
            sim.transmit(static_cast<std::uint8_t>(i));
        }
        EXPECT_FALSE(sim.transmitterReady());
        EXPECT_FALSE(sim.transmitterEmpty());
        const std::int64_t half = std::max<std::int64_t>(depth / 2, 1);
        EXPECT_EQ(sim.idleWait({}).deadlineNs, static_cast<std::int64_t>(depth + 1 - half) * charNs);
        sim.service(charNs - 1);
        EXPECT_FALSE(sim.transmitterReady());
        sim.service(charNs);
        EXPECT_TRUE(sim.transmitterReady());
        sim.transmit(0xAA);
        EXPECT_FALSE(sim.transmitterReady());
        sim.service(static_cast<std::int64_t>(depth + 2) * charNs - 1);
        EXPECT_FALSE(sim.transmitterEmpty());
        sim.service(static_cast<std::int64_t>(depth + 2) * charNs);
        EXPECT_TRUE(sim.transmitterEmpty());
        EXPECT_EQ(sim.bytesFromPc(), depth + 2);
    }
}

TEST_F(BareLine, AnswerFollowsTheFramesEndAtTheLinesPace)
{
    const Bytes poll = commandFrame(pollPayload(1));
    sendFrame(poll, 0);
    const std::int64_t frameEnd = static_cast<std::int64_t>(poll.size()) * charNs;
    // Listening for k characters while the frame is still on the wire: the
    // coder answers after its end, so they cannot be in before k character
    // times after it.
    pc::DriverWait listen{true, 9, 0, -1};
    EXPECT_EQ(sim.idleWait(listen).deadlineNs, frameEnd + 9 * charNs);
    listen.giveUpNs = frameEnd;
    EXPECT_EQ(sim.idleWait(listen).deadlineNs, frameEnd) << "never later than the driver's time-out";
    sim.service(frameEnd);
    ASSERT_TRUE(sim.model().hasOutput());
    const auto answer = static_cast<std::int64_t>(sim.model().output().size());
    // Once the answer is made, to the nanosecond; and no further than its end.
    listen = {true, 4, frameEnd, -1};
    EXPECT_EQ(sim.idleWait(listen).deadlineNs, frameEnd + 4 * charNs);
    listen.characters = 1000;
    EXPECT_EQ(sim.idleWait(listen).deadlineNs, frameEnd + answer * charNs);
    std::uint8_t data = 0, errors = 0;
    EXPECT_FALSE(sim.receive(data, errors));
    for (std::int64_t k = 1; k <= answer; ++k) {
        sim.service(frameEnd + k * charNs - 1);
        EXPECT_EQ(static_cast<std::int64_t>(sim.bytesToPc()), k - 1);
        sim.service(frameEnd + k * charNs);
        ASSERT_TRUE(sim.receive(data, errors)) << k;
        EXPECT_EQ(errors, 0);
    }
    EXPECT_FALSE(sim.receive(data, errors));
    EXPECT_EQ(sim.idleWait(listen).deadlineNs, -1) << "nothing more will come";
}

TEST_F(BareLine, PcTakingTheLineDropsTheRestOfTheAnswer)
{
    const Bytes poll = commandFrame(pollPayload(2));  // a long answer: the full report
    sendFrame(poll, 0);
    const std::int64_t frameEnd = static_cast<std::int64_t>(poll.size()) * charNs;
    sim.service(frameEnd + 3 * charNs);
    sim.setModemControl(false, true);  // RTS: the PC sends again
    std::uint8_t data = 0, errors = 0;
    EXPECT_FALSE(sim.receive(data, errors));
    EXPECT_FALSE(sim.model().hasOutput());
    sim.service(frameEnd + 100 * charNs);
    EXPECT_FALSE(sim.receive(data, errors));
    EXPECT_EQ(sim.bytesToPc(), 3u);
}

// ---- the line under the real driver and communication task ----

struct Heard {
    std::uint16_t command;
    std::uint16_t code;  // link state or item code
    std::uint16_t word;  // first payload word of a reply, when there is one
    std::string text;    // error text
    std::int64_t at;     // pc's clock at the broadcast
    std::uint64_t lineBytes;  // characters on the line so far, both ways
};

std::vector<Heard> heard;
SimLine* line = nullptr;

void record(std::uint16_t command, void* info)
{
    Heard h{command, 0, 0, {}, pc::nowNs(), line->bytesFromPc() + line->bytesToPc()};
    if (command == cmCommError) {
        h.text = static_cast<const char*>(info);
    } else {
        const auto* n = static_cast<const CommNotice*>(info);
        h.code = n->code;
        if (n->data != nullptr && command == cmCommReply && h.code >= 3 && h.code <= 5)
            h.word = *static_cast<const std::uint16_t*>(n->data);
    }
    heard.push_back(h);
}

class SimLineLink : public SimLineFixture {
protected:
    SimLineLink() : SimLineFixture(7, record) {}

    void SetUp() override
    {
        heard.clear();
        passes = 0;
        SimLineFixture::SetUp();
        line = sim.get();
    }
    void TearDown() override
    {
        SimLineFixture::TearDown();
        line = nullptr;
    }

    // Runs passes until done() or a bound of simulated time.
    ::testing::AssertionResult runUntil(const std::function<bool()>& done, std::int64_t limitNs = 60'000'000'000)
    {
        const std::int64_t end = clock->now() + limitNs;
        for (int i = 0; i < 2'000'000 && clock->now() < end; ++i) {
            if (done())
                return ::testing::AssertionSuccess();
            ++passes;
            if (::testing::AssertionResult r = pass(); !r)
                return r;
        }
        if (done())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not done after " << passes << " passes";
    }
    std::size_t count(std::uint16_t command, std::size_t from = 0) const
    {
        std::size_t n = 0;
        for (std::size_t i = from; i < heard.size(); ++i)
            n += heard[i].command == command;
        return n;
    }
    // Cycles that completed after index from: cmCommState with link state 1.
    bool settled(std::size_t from, std::size_t cycles)
    {
        std::size_t n = 0;
        for (std::size_t i = from; i < heard.size(); ++i)
            n += heard[i].command == cmCommState && heard[i].code == 1;
        return n >= cycles;
    }
    std::vector<const Heard*> states() const
    {
        std::vector<const Heard*> s;
        for (const Heard& h : heard)
            if (h.command == cmCommState)
                s.push_back(&h);
        return s;
    }

    std::size_t passes = 0;  // the loop's wake-ups
};

TEST_F(SimLineLink, PollsFollowEachOtherAtTheLinesRate)
{
    ASSERT_TRUE(runUntil([&] { return states().size() >= 40; }));
    EXPECT_EQ(count(cmCommError), 0u) << heard[0].text;
    const auto s = states();
    EXPECT_EQ(s[0]->code, 2);
    for (std::size_t k = 1; k < s.size(); ++k)
        EXPECT_EQ(s[k]->code, 1) << "cycle " << k;
    // Each cycle lasts exactly as long as its characters take on the line,
    // both ways at 1.25 ms each: no pause anywhere, and no character faster
    // than the line.
    for (std::size_t k = 0; k + 1 < s.size(); ++k) {
        const auto chars = static_cast<std::int64_t>(s[k + 1]->lineBytes - s[k]->lineBytes);
        EXPECT_GE(chars, 18 + 9) << "cycle " << k << ": a poll and at least the end item";
        EXPECT_EQ(s[k + 1]->at - s[k]->at, chars * SimLine::charTimeNs) << "cycle " << k;
    }
    // The first reply is the full report; later ones only what changed.
    EXPECT_GT(s[1]->lineBytes - s[0]->lineBytes, 200u);
}

// The loop wakes when the characters the driver waits for can be in, not
// for each of them: a poll cycle whose answer is only the end item costs one
// wake-up, one with a PS change two. Woken for every character, a cycle
// would take some thirty.
TEST_F(SimLineLink, WakesAFewTimesAPollCycleNotOnceACharacter)
{
    ASSERT_TRUE(runUntil([&] { return settled(0, 2); }));
    const std::size_t from = states().size();
    const std::size_t passesBefore = passes;
    ASSERT_TRUE(runUntil([&] { return states().size() >= from + 40; }));
    const auto s = states();
    const double cycles = static_cast<double>(s.size() - from);
    const double chars = static_cast<double>(s.back()->lineBytes - s[from - 1]->lineBytes);
    const double perCycle = static_cast<double>(passes - passesBefore) / cycles;
    EXPECT_LE(perCycle, 2.0) << chars / cycles << " characters a cycle";
    EXPECT_EQ(count(cmCommError), 0u);
}

// Whatever the transmit queue's depth, the PC's characters reach the coder
// exactly one character time apart, and the coder's answer begins only
// once the last of them is in: its first character is complete one
// character time after the frame's end, never sooner.
class SimLineDepth : public SimLineLink, public ::testing::WithParamInterface<unsigned> {
protected:
    unsigned depth() const override { return GetParam(); }
};

TEST_P(SimLineDepth, FramesKeepTheLinesPaceAndTheReplyFollowsTheirEnd)
{
    struct Char {
        bool toCoder;
        std::int64_t at;
    };
    std::vector<Char> wire;
    sim->onCharacter = [&](bool toCoder, std::uint8_t, std::int64_t at) { wire.push_back({toCoder, at}); };
    ASSERT_TRUE(runUntil([&] { return settled(0, 3); }));
    // A command frame too: the PI, acknowledged.
    ValueRequest pi(item::pi, 0x2345);
    task->queueRequest(&pi);
    ASSERT_TRUE(runUntil([&] { return task->queueHead() == nullptr && settled(0, 6); }));
    EXPECT_EQ(sim->model().state().pi, 0x2345);
    EXPECT_EQ(count(cmCommError), 0u);

    std::size_t frames = 0;
    for (std::size_t i = 1; i < wire.size(); ++i) {
        if (wire[i].toCoder && wire[i - 1].toCoder) {
            EXPECT_EQ(wire[i].at - wire[i - 1].at, SimLine::charTimeNs) << "character " << i;
        } else if (!wire[i].toCoder && wire[i - 1].toCoder) {
            ++frames;
            EXPECT_EQ(wire[i].at - wire[i - 1].at, SimLine::charTimeNs) << "answer at character " << i;
        }
    }
    EXPECT_GE(frames, 7u);
    sim->onCharacter = nullptr;
}

INSTANTIATE_TEST_SUITE_P(QueueDepths, SimLineDepth, ::testing::Values(1u, 2u, 5u, 18u, 32u, 256u));

TEST_F(SimLineLink, RequestIsAcknowledgedAndReportedBack)
{
    ASSERT_TRUE(runUntil([&] { return settled(0, 2); }));
    ValueRequest pi(item::pi, 0x1234);
    task->queueRequest(&pi);
    const std::size_t from = heard.size();
    ASSERT_TRUE(runUntil([&] {
        for (std::size_t i = from; i < heard.size(); ++i)
            if (heard[i].command == cmCommReply && heard[i].code == 3 && heard[i].word == 0x1234)
                return true;
        return false;
    }));
    EXPECT_EQ(task->queueHead(), nullptr);
    EXPECT_EQ(sim->model().state().pi, 0x1234);
    EXPECT_EQ(sim->model().counters().commands, 1u);
    EXPECT_EQ(count(cmCommError), 0u);
}

// Each fault trigger, struck once, against the task: the error it
// broadcasts, and the link's recovery by itself.
struct FaultCase {
    Fault fault;
    bool onAck;          // strike the acknowledgement of a queued request, else a poll's reply
    const char* error;   // the expected cmCommError text; null: any
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c)
{
    return os << faultName(c.fault) << (c.onAck ? " on an acknowledgement" : " on a reply");
}

class SimLineFault : public SimLineLink, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimLineFault, ErrorIsReportedAndTheLinkRecovers)
{
    const FaultCase& c = GetParam();
    ASSERT_TRUE(runUntil([&] { return settled(0, 3); }));
    ValueRequest pi(item::pi, 0x4321);
    if (c.onAck) {
        // Armed once the poll before the request is answered: the next
        // answer the coder makes is the request's acknowledgement.
        task->queueRequest(&pi);
        const std::uint32_t polls = sim->model().counters().polls;
        ASSERT_TRUE(runUntil([&] { return sim->model().counters().polls > polls; }));
    }
    sim->model().faults().requestOnce(c.fault);
    const std::size_t from = heard.size();
    ASSERT_TRUE(runUntil([&] { return count(cmCommError, from) > 0; }));
    EXPECT_EQ(sim->model().counters().faults[static_cast<std::size_t>(c.fault)], 1u);
    std::size_t at = from;
    while (heard[at].command != cmCommError)
        ++at;
    if (c.error != nullptr) {
        EXPECT_EQ(heard[at].text, c.error);
    }
    // The cycle after an error says so in its poll; then the link settles.
    ASSERT_TRUE(runUntil([&] { return settled(at, 3); }));
    std::size_t next = at;
    while (heard[next].command != cmCommState)
        ++next;
    EXPECT_EQ(heard[next].code, 2);
    if (c.onAck) {
        // The request stayed queued and went again until acknowledged.
        ASSERT_TRUE(runUntil([&] { return task->queueHead() == nullptr; }));
        EXPECT_EQ(sim->model().state().pi, 0x4321);
        EXPECT_GE(sim->model().counters().commands, c.fault == Fault::silence ? 1u : 2u);
    }
}

const FaultCase faultCases[] = {
    {Fault::silence, false, "No response"},
    {Fault::silence, true, "No response"},
    {Fault::corruptByte, true, "Illegal RC"},
    {Fault::parityError, true, "RC upload char error"},
    {Fault::parityError, false, "RC upload char error"},
    {Fault::framingError, true, "RC upload char error"},
    {Fault::framingError, false, "RC upload char error"},
    {Fault::wrongAck, true, "Illegal RC"},
    {Fault::unknownItem, false, "Format error"},
    {Fault::oversizedLength, false, "Format error"},
    {Fault::slowByte, false, "No response"},
    {Fault::slowByte, true, "No response"},
    {Fault::garbage, false, nullptr},
    {Fault::garbage, true, nullptr},
};

INSTANTIATE_TEST_SUITE_P(EveryTrigger, SimLineFault, ::testing::ValuesIn(faultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string name = faultName(info.param.fault);
                             name += info.param.onAck ? "_ack" : "_reply";
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST_F(SimLineLink, WrongLineFormatIsUnreadableBothWays)
{
    // A UART left at 4800 baud: neither end can read the other.
    port->pendingBaud = 4800;
    ASSERT_TRUE(runUntil([&] { return count(cmCommError) >= 3; }));
    EXPECT_EQ(sim->model().counters().polls, 0u);
    EXPECT_FALSE(settled(0, 1));
}

}  // namespace

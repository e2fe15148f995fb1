// The frame codec: the check arithmetic, frames on the wire, the coder's
// acknowledgement, per-byte errors and the offsets hidden in check blocks.
#include "link/framechannel.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "link/coroutine.h"
#include "pc/linebackend.h"
#include "pc/platform.h"
#include "pc/testclock.h"
#include "pc/tickclock.h"
#include "tests/link/coderside.h"
#include "tests/link/testline.h"

namespace {

using testline::Bytes;

framecheck::Block checkOf(const std::string& text)
{
    framecheck::Block check{};
    for (char c : text)
        framecheck::enter(check, static_cast<std::uint8_t>(c));
    return check;
}

TEST(FrameCheck, WorkedExamples)
{
    EXPECT_EQ(checkOf("a"), (framecheck::Block{0x61, 0x61, 0x61, 0x61, 0x61}));
    EXPECT_EQ(checkOf("ab"), (framecheck::Block{0x03, 0xA0, 0xFB, 0x4D, 0x3C}));
    EXPECT_EQ(checkOf("abc"), (framecheck::Block{0x60, 0x3E, 0xA8, 0x31, 0x84}));
    EXPECT_EQ(framecheck::timesAlpha(0x80), 0x1D);
    EXPECT_EQ(framecheck::multiply(3, 0xF4), 1);  // 0xF4 is the inverse of 1 + alpha
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(framecheck::multiply(static_cast<std::uint8_t>(b), 1), b);
}

// A channel that records what it reports.
class RecordingChannel : public FrameChannel {
public:
    using FrameChannel::FrameChannel;
    std::vector<LinkError> reported;
    std::function<void(LinkError)> onReport;

protected:
    void onError(LinkError code) override
    {
        reported.push_back(code);
        if (onReport)
            onReport(code);
    }
};

// Runs channel code as a task; between slices the clock moves on one tick
// whenever the task is waiting, so time-outs need no real time.
struct Slice : Coroutine {
    std::function<void()> work;
    void body() override { work(); }
    int run()
    {
        int slices = 0;
        while (resume(1) != -1) {
            testline::advance(1);
            ++slices;
        }
        return slices;
    }
};

// Run fn as a task until it ends.
void inTask(std::function<void()> fn)
{
    Slice slice;
    slice.work = std::move(fn);
    slice.run();
}

class FrameChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testline::attach();
        port = std::make_unique<SerialPort>(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
        channel = std::make_unique<RecordingChannel>(*port);
        testline::takeSent();
    }
    void TearDown() override
    {
        channel.reset();
        port.reset();
    }
    // Send the worked example's frame (payload 00 00 00 02) and close it
    // while the coder answers with `answer`.
    std::uint16_t exampleCommand(const Bytes& answer)
    {
        std::uint16_t result = 0xEEEE;
        Slice slice;
        slice.work = [&] {
            channel->beginFrame(4);
            channel->putBytes("\0\0\0\2", 4);
            testline::feed(answer, 0, 1);  // the coder answers once the line has turned
            result = channel->endCommand();
        };
        slice.run();
        return result;
    }
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<RecordingChannel> channel;
};

TEST_F(FrameChannelTest, BeginFrameWritesComplementLengthAndHeaderCheck)
{
    channel->beginFrame(4);
    EXPECT_EQ(testline::takeSent(), (Bytes{0xFF, 0xFB, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}));
    channel->beginFrame(0x1234);
    EXPECT_EQ(testline::takeSent(), (Bytes{0xED, 0xCB, 0x12, 0x34, 0x26, 0x10, 0x7C, 0xA4, 0x09}));
    EXPECT_EQ(testline::mcr(), 0x02);  // RTS: the coder listens
}

TEST_F(FrameChannelTest, AcknowledgedCommand)
{
    EXPECT_EQ(exampleCommand({0x06, 0x42, 0x76, 0x11, 0x2F}), linkNoError);
    EXPECT_EQ(testline::takeSent(), (Bytes{0xFF, 0xFB, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x00, 0x00,
                                           0x02, 0x06, 0x42, 0x76, 0x11, 0x2F}));
    EXPECT_EQ(coderside::commandFrame({0, 0, 0, 2}), (Bytes{0xFF, 0xFB, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04,
                                                            0x00, 0x00, 0x00, 0x02, 0x06, 0x42, 0x76, 0x11, 0x2F}));
    EXPECT_EQ(channel->received, (framecheck::Block{0x06, 0x42, 0x76, 0x11, 0x2F}));
    EXPECT_EQ(channel->reported, (std::vector<LinkError>{linkNoError, linkNoError}));  // readCheck, verifyCheck
    EXPECT_EQ(channel->timeout, 50);
    EXPECT_EQ(testline::mcr(), 0x09);  // DTR and OUT2: the coder may answer
}

TEST_F(FrameChannelTest, WrongAcknowledgementIsReportedAfterTheLineIsQuiet)
{
    for (int position = 0; position < 5; ++position) {
        SCOPED_TRACE(position);
        Bytes answer{0x06, 0x42, 0x76, 0x11, 0x2F, 0x99, 0x98};  // two stray bytes behind it
        answer[static_cast<std::size_t>(position)] ^= 0x01;
        channel->reported.clear();
        // The stray bytes must be drained before the error is reported.
        std::size_t leftAtReport = 99;
        channel->onReport = [&](LinkError) { leftAtReport = SerialPort::available() + testline::pendingInput(); };
        EXPECT_EQ(exampleCommand(answer), linkIllegalCheck);
        EXPECT_EQ(channel->reported, (std::vector<LinkError>{linkNoError, linkIllegalCheck}));
        EXPECT_EQ(leftAtReport, 0u);
        EXPECT_EQ(channel->error, linkIllegalCheck);
        channel->error = linkNoError;
        testline::takeSent();
    }
}

TEST_F(FrameChannelTest, AcknowledgementCutShortIsNoResponse)
{
    EXPECT_EQ(exampleCommand({0x06, 0x42, 0x76}), linkNoResponse);
    EXPECT_EQ(channel->reported, (std::vector<LinkError>{linkNoResponse}));
    EXPECT_EQ(channel->error, linkNoResponse);
}

TEST_F(FrameChannelTest, LineErrorOnAByteIsCharError)
{
    port->turnToReceive();
    testline::feed({0x06}, 0x04);
    std::uint8_t byte = 0;
    EXPECT_EQ(channel->getByte(byte), linkCharError);
    EXPECT_EQ(byte, 0x06);  // the byte itself may well be right
    EXPECT_EQ(channel->reported, (std::vector<LinkError>{linkCharError}));
    // The failure sticks to the exchange: readCheck drains and repeats it.
    inTask([&] {
        EXPECT_EQ(channel->readCheck(), linkCharError);
        EXPECT_EQ(channel->verifyCheck(), linkCharError);
    });
    EXPECT_EQ(channel->reported, (std::vector<LinkError>{linkCharError}));
}

TEST_F(FrameChannelTest, GetWordStopsAfterAFailedHighByte)
{
    port->turnToReceive();
    // A byte that comes only after the high byte has timed out stays unread.
    channel->onReport = [](std::uint16_t) { testline::feed({0x42}); };
    std::uint16_t word = 0x1111;
    Slice slice;
    std::uint16_t result = 0xEEEE;
    slice.work = [&] { result = channel->getWord(word); };
    slice.run();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(word, 0x1111);
    EXPECT_EQ(SerialPort::available() + testline::pendingInput(), 1u);
}

TEST_F(FrameChannelTest, WordsAndLongsGoMostSignificantFirst)
{
    port->turnToReceive();
    testline::feed({0x12, 0x34, 0x01, 0x02, 0x03, 0x04});
    std::uint16_t word = 0;
    std::uint32_t value = 0;
    EXPECT_EQ(channel->getWord(word), linkNoError);
    EXPECT_EQ(channel->getLong(value), linkNoError);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(value, 0x01020304u);

    const std::uint16_t words[] = {0xABCD, 0x0102};
    const std::uint32_t longs[] = {0xDEADBEEF};
    channel->resetCheck();
    channel->putWords(words, 2);
    channel->putLongs(longs, 1);
    EXPECT_EQ(testline::takeSent(), (Bytes{0xAB, 0xCD, 0x01, 0x02, 0xDE, 0xAD, 0xBE, 0xEF}));
    framecheck::Block expected{};
    for (std::uint8_t b : {0xAB, 0xCD, 0x01, 0x02, 0xDE, 0xAD, 0xBE, 0xEF})
        framecheck::enter(expected, b);
    EXPECT_EQ(channel->check, expected);
}

TEST_F(FrameChannelTest, OffsetsRecoveredFromTheCheckBlock)
{
    channel->check = checkOf("ab");
    channel->received = checkOf("abc");
    std::uint8_t byte = 0;
    EXPECT_EQ(channel->getOffsetByte(byte), linkNoError);
    EXPECT_EQ(byte, 0x63);

    channel->check = checkOf("ab");
    channel->received = checkOf("abcd");
    std::uint16_t word = 0;
    EXPECT_EQ(channel->getOffsetWord(word), linkNoError);
    EXPECT_EQ(word, 0x6364);

    channel->check = checkOf("ab");
    channel->received = checkOf("ab");
    EXPECT_EQ(channel->getOffsetByte(byte), linkNoOffset);
    EXPECT_EQ(channel->getOffsetWord(word), linkNoOffset);

    // One trailing byte asked for as a word does not verify.
    channel->check = checkOf("ab");
    channel->received = checkOf("abc");
    channel->error = linkNoError;
    word = 0x7777;
    inTask([&] { EXPECT_EQ(channel->getOffsetWord(word), linkIllegalCheck); });
    EXPECT_EQ(word, 0x7777);

    // adoptCheck takes the coder's block and clears a mismatch.
    channel->received = checkOf("xyz");
    channel->adoptCheck();
    EXPECT_EQ(channel->check, checkOf("xyz"));
    EXPECT_EQ(channel->error, linkNoError);
}

// A far end whose bytes arrive at given instants, to the nanosecond, so that
// a gap between two bytes is a stretch of time and not a count of the tick
// boundaries that the time-outs see.
class TimedLine : public pc::LineBackend {
public:
    void arrive(std::int64_t ns, std::uint8_t byte, std::uint8_t errors = 0) { arrivals.push_back({ns, byte, errors}); }
    bool receive(std::uint8_t& data, std::uint8_t& errors) override
    {
        if (arrivals.empty() || arrivals.front().ns > pc::nowNs())
            return false;
        data = arrivals.front().byte;
        errors = arrivals.front().errors;
        arrivals.pop_front();
        return true;
    }
    bool transmitterReady() override { return true; }
    void transmit(std::uint8_t) override {}

    struct Arrival {
        std::int64_t ns;
        std::uint8_t byte;
        std::uint8_t errors;
    };
    std::deque<Arrival> arrivals;
};

struct DrainCase {
    const char* name;
    std::vector<int> gaps;  // whole tick periods between the leftover bytes, the first after the bad one
    std::size_t left;       // how many of the last leftovers the drain must leave
};

void PrintTo(const DrainCase& c, std::ostream* os) { *os << c.name; }

const DrainCase drainCases[] = {
    {"leftovers 1 tick apart", {1, 1, 1}, 0},
    {"leftovers 2 ticks apart", {2, 2, 2}, 0},
    {"a 3-tick gap", {1, 2, 3, 1}, 2},
    {"a 3-tick gap at once", {3}, 1},
};

class DrainTable : public FrameChannelTest, public ::testing::WithParamInterface<DrainCase> {};

// After a failed read the channel reads on until the coder has been silent
// for more than 2 ticks: leftovers of the broken answer are swallowed, and
// what comes after a longer silence stays in the buffer for the next read.
TEST_P(DrainTable, AfterAFailedReadSwallowsLeftoversUntilTheLineIsQuiet)
{
    const DrainCase& c = GetParam();
    TimedLine line;
    pc::attachLine(1, &line);
    port->turnToReceive();
    pc::TestClock& clock = *pc::TestClock::current();
    const double tick = 65536e9 / static_cast<double>(pc::pitHz);
    // The bytes come half-way through a tick: none coincides with a tick
    // boundary, where a byte and the time-out's look would tie.
    const auto start = static_cast<std::int64_t>(pc::tickStartNs(10)) + static_cast<std::int64_t>(tick / 2);
    clock.set(start);
    line.arrive(start, 0x42, pc::lsrParity);
    Bytes leftovers;
    double sum = 0;
    for (std::size_t i = 0; i < c.gaps.size(); ++i) {
        sum += c.gaps[i];
        const auto b = static_cast<std::uint8_t>(0x50 + i);
        line.arrive(start + static_cast<std::int64_t>(sum * tick), b);
        leftovers.push_back(b);
    }

    // The task runs eight times a tick (the event loop resumes it far more
    // often; what counts is that it runs within every tick).
    std::uint16_t read = 0xEEEE;
    std::uint16_t drained = 0xEEEE;
    Slice slice;
    slice.work = [&] {
        std::uint8_t byte = 0;
        read = channel->getByte(byte);
        drained = channel->readCheck();
    };
    while (slice.resume(1) != -1)
        clock.advance(static_cast<std::int64_t>(tick / 8));
    EXPECT_EQ(read, 2);
    EXPECT_EQ(drained, 2);

    // Let every byte come, then see what is in the buffer.
    clock.set(start + static_cast<std::int64_t>((sum + 1) * tick));
    pc::deliverPending();
    Bytes left;
    while (SerialPort::available() != 0)
        left.push_back(static_cast<std::uint8_t>(port->receive(0) & 0xFF));
    EXPECT_EQ(left, Bytes(leftovers.end() - static_cast<std::ptrdiff_t>(c.left), leftovers.end()));
    pc::attachLine(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Drain, DrainTable, ::testing::ValuesIn(drainCases));

}  // namespace

// The communication task over a scripted coder: the poll cycle and its link
// states, the transmit queue, errors and recovery, stopping, and the reply
// items with what each broadcasts.
#include "link/commtask.h"
#include "link/itemcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "link/commnotice.h"
#include "link/replyitems.h"
#include "pc/linebackend.h"
#include "pc/platform.h"
#include "tests/link/coderside.h"
#include "tests/link/testline.h"

namespace {

using coderside::Bytes;
using coderside::Reply;

// What a view would have seen: payloads copied during the broadcast, since
// they live on the task's stack only while it runs.
struct Heard {
    std::uint16_t command;
    std::uint16_t code;
    bool null;
    Bytes data;
    std::string text;
};

std::vector<Heard> heard;
CommTask::Profile heardProfile = CommTask::Profile::rdsctl;
std::size_t deepestStack = 0;

std::size_t payloadSize(std::uint16_t command, std::uint16_t code, const void* data)
{
    if (command == cmCommReply) {
        if (code == 1) return sizeof(AfListReply);
        if (code == 2) return 9;
        if (code == 6) return sizeof(WordPairReply);
        if (code == 7) return sizeof(PsTextsReply);
        if (code == 22 || code == 23) return 33;
        if (code == 24 || code == 25) return 65;
        return 2;
    }
    if (code == 3) return sizeof(CoderStatusReply);
    if (code == 11) {
        if (*static_cast<const std::uint16_t*>(data) == 0) return sizeof(GroupsPerPsReply);
        return heardProfile == CommTask::Profile::psctl ? sizeof(PsctlPsNameList) : sizeof(RdsPsNameList);
    }
    return 2;
}

void record(std::uint16_t command, void* info)
{
    Heard h{command, 0, false, {}, {}};
    if (command == cmCommError) {
        h.text = static_cast<const char*>(info);
    } else {
        const auto* notice = static_cast<const CommNotice*>(info);
        h.code = notice->code;
        h.null = notice->data == nullptr;
        if (!h.null && command != cmCommState) {
            const auto* p = static_cast<const std::uint8_t*>(notice->data);
            h.data.assign(p, p + payloadSize(command, notice->code, notice->data));
        }
    }
    heard.push_back(h);
}

std::vector<std::uint16_t> wordsOf(const Bytes& frame)
{
    std::vector<std::uint16_t> words;
    for (std::size_t i = 9; i + 1 < frame.size() - 5; i += 2)
        words.push_back(static_cast<std::uint16_t>(frame[i] << 8 | frame[i + 1]));
    return words;
}

class CommTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testline::attach();
        heard.clear();
        commBroadcast = record;
        port = std::make_unique<SerialPort>(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
        task = std::make_unique<CommTask>(*port);
    }
    void TearDown() override
    {
        deepestStack = std::max(deepestStack, task->stackHighWater());
        stopTask();
        port.reset();
        commBroadcast = nullptr;
    }
    void stopTask()
    {
        // Nobody plays the coder any more; the clock runs by itself.
        testline::autoAdvance(true);
        task.reset();
        testline::autoAdvance(false);
    }
    std::size_t count(std::uint16_t command) const
    {
        return static_cast<std::size_t>(
            std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.command == command; }));
    }
    // Run until `n` more poll cycles have started; false when they did not.
    [[nodiscard]] bool runCycles(std::size_t n)
    {
        const std::size_t target = count(cmCommState) + n;
        return coderside::runUntil(*task, coder, [&] { return count(cmCommState) >= target; });
    }
    // Link state of every poll frame so far; command frames as their words.
    std::vector<std::vector<std::uint16_t>> frameWords() const
    {
        std::vector<std::vector<std::uint16_t>> all;
        for (const Bytes& f : coder.frames)
            all.push_back(wordsOf(f));
        return all;
    }
    std::vector<std::string> errors() const
    {
        std::vector<std::string> texts;
        for (const Heard& h : heard)
            if (h.command == cmCommError)
                texts.push_back(h.text);
        return texts;
    }

    std::unique_ptr<SerialPort> port;
    std::unique_ptr<CommTask> task;
    coderside::ScriptedCoder coder;
};

using Words = std::vector<std::vector<std::uint16_t>>;

coderside::Response wrongAck()
{
    return [](const Bytes&, const framecheck::Block& check) {
        Bytes answer(check.begin(), check.end());
        answer[2] ^= 0x40;
        return answer;
    };
}

TEST_F(CommTaskTest, LinkStateIsTwoAtStartOneAfterACleanCycleTwoAfterAnError)
{
    coder.script = {coderside::endOnly, coderside::silence, coderside::endOnly};
    ASSERT_TRUE(runCycles(5));
    // The fifth cycle's poll is already out.
    EXPECT_EQ(frameWords(), (Words{{0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 1}}));
    std::vector<std::pair<std::uint16_t, std::uint16_t>> states;
    for (const Heard& h : heard)
        states.push_back({h.command, h.code});
    EXPECT_EQ(states, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                          {cmCommState, 2}, {cmCommState, 1}, {cmCommError, 0}, {cmCommState, 2},
                          {cmCommState, 1}, {cmCommState, 1}}));
    EXPECT_EQ(errors(), (std::vector<std::string>{"No response"}));
    // The poll's frame is the worked example: FF FB 00 04 04 04 04 04 04 00 00 00 02 + check.
    EXPECT_EQ(coder.frames[0], coderside::commandFrame({0, 0, 0, 2}));
    EXPECT_TRUE(heard[0].null);
}

TEST_F(CommTaskTest, RequestsGoOncePerQueueingInOrder)
{
    ValueRequest pi(item::pi, 0xD3C2);
    CodeRequest tp(item::tp, 1);
    ExtValueRequest amplitude(subcode::amplitude, 0x0155);
    task->queueRequest(&pi);
    task->queueRequest(&tp);
    task->queueRequest(&pi);          // an earlier item, queued again
    task->queueRequest(&amplitude);
    task->queueRequest(&amplitude);   // the last item, queued again
    task->queueRequest(nullptr);
    ASSERT_TRUE(runCycles(5));
    EXPECT_EQ(frameWords(), (Words{{0, 2}, {3, 0xD3C2}, {0, 1}, {17}, {0, 1}, {0, 4, 0x0155}, {0, 1}, {0, 1}}));
    EXPECT_EQ(task->queueHead(), nullptr);
    EXPECT_EQ(pi.queued, 0);
    EXPECT_EQ(pi.next, nullptr);
    EXPECT_EQ(pi.acknowledged, 1u) << "queued twice, one frame";
    EXPECT_EQ(amplitude.acknowledged, 1u);
    EXPECT_TRUE(errors().empty());
    // Dropped requests can be queued anew.
    task->queueRequest(&tp);
    ASSERT_TRUE(runCycles(2));
    EXPECT_EQ(frameWords().at(8), (std::vector<std::uint16_t>{17}));
}

TEST_F(CommTaskTest, RequestChangedWhileOnTheWireGoesAgainWithTheNewValues)
{
    ValueRequest pi(item::pi, 0x1111);
    // The operator presses Send again while the frame is going out: the
    // values change half-way through the frame and the request is queued.
    int sentOfRequest = 0;
    bool inRequest = false;
    testline::onSend([&](std::uint8_t) {
        if (inRequest && ++sentOfRequest == 6) {
            pi.value = 0x2222;
            task->queueRequest(&pi);
        }
    });
    coder.script = {coderside::endOnly, [&](const Bytes& frame, const framecheck::Block& check) {
                        inRequest = false;
                        return coderside::ack(frame, check);
                    }};
    task->queueRequest(&pi);
    ASSERT_TRUE(coderside::runUntil(*task, coder, [&] { return coder.frames.size() == 1; }));
    inRequest = true;
    ASSERT_TRUE(runCycles(4));
    // The first frame is whole and consistent with the old value; the new
    // value follows after the next poll; then the queue is empty.
    EXPECT_EQ(frameWords(), (Words{{0, 2}, {3, 0x1111}, {0, 1}, {3, 0x2222}, {0, 1}, {0, 1}, {0, 1}}));
    EXPECT_EQ(coder.frames[1], coderside::commandFrame({0, 3, 0x11, 0x11}));
    EXPECT_EQ(task->queueHead(), nullptr);
    EXPECT_TRUE(errors().empty());
}

TEST_F(CommTaskTest, PollAfterARequestWaitsFiftyTicksPerByte)
{
    ValueRequest pi(item::pi, 0x1234);
    task->queueRequest(&pi);
    EXPECT_EQ(task->timeout, 2);
    ASSERT_TRUE(coderside::runUntil(*task, coder, [&] { return coder.frames.size() == 3; }));
    EXPECT_EQ(task->timeout, 50);  // the acknowledgement's time-out, kept for this poll's replies
    ASSERT_TRUE(coderside::runUntil(*task, coder, [&] { return coder.frames.size() == 4; }));
    EXPECT_EQ(task->timeout, 2);
}

TEST_F(CommTaskTest, WithoutAPortEveryCycleEndsInNoResponse)
{
    stopTask();
    port.reset();
    testline::attach(0, 0);
    port = std::make_unique<SerialPort>(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    task = std::make_unique<CommTask>(*port);
    ValueRequest pi(item::pi, 0x1234);
    task->queueRequest(&pi);
    ASSERT_TRUE(runCycles(4));
    EXPECT_EQ(errors(), (std::vector<std::string>(3, "No response")));
    EXPECT_TRUE(coder.frames.empty());
    EXPECT_EQ(task->queueHead(), &pi);
    EXPECT_FALSE(testline::touchedLowPorts());
    stopTask();  // before pi goes
    task = std::make_unique<CommTask>(*port);
}

TEST_F(CommTaskTest, FailedRequestStaysFirstAndGoesAgainAfterThePoll)
{
    ValueRequest pi(item::pi, 0x1234);
    CodeRequest ta(item::ta, 1);
    task->queueRequest(&pi);
    task->queueRequest(&ta);
    coder.script = {coderside::endOnly, wrongAck()};
    ASSERT_TRUE(runCycles(4));
    EXPECT_EQ(errors(), (std::vector<std::string>{"Illegal RC"}));
    EXPECT_EQ(frameWords(), (Words{{0, 2}, {3, 0x1234}, {0, 2}, {3, 0x1234}, {0, 1}, {19}, {0, 1}}));
    EXPECT_EQ(task->queueHead(), nullptr);
    EXPECT_EQ(pi.acknowledged, 1u) << "the refused frame is not counted";
}

TEST_F(CommTaskTest, CablePulledAndBack)
{
    ASSERT_TRUE(runCycles(2));
    coder.silent = true;
    ValueRequest pi(item::pi, 0x4321);
    task->queueRequest(&pi);
    ASSERT_TRUE(runCycles(4));
    // Every cycle ends in "No response"; the request waits at the head.
    EXPECT_EQ(errors(), (std::vector<std::string>(4, "No response")));
    EXPECT_EQ(task->queueHead(), &pi);
    EXPECT_EQ(pi.queued, 1);
    const std::size_t framesWhileSilent = coder.frames.size();
    coder.silent = false;
    ASSERT_TRUE(runCycles(3));
    const Words all = frameWords();
    const Words tail(all.begin() + static_cast<std::ptrdiff_t>(framesWhileSilent), all.end());
    EXPECT_EQ(tail, (Words{{0, 2}, {3, 0x4321}, {0, 1}, {0, 1}}));
    EXPECT_EQ(task->queueHead(), nullptr);
}

TEST_F(CommTaskTest, SilenceOfMoreThanTwoFailedExchangesIsToldOnceAndSoIsTheAnswer)
{
    ASSERT_TRUE(runCycles(2));
    coder.silent = true;
    ASSERT_TRUE(runCycles(8));
    coder.silent = false;
    ASSERT_TRUE(runCycles(3));
    // One notice each way: silent with the error that ends the first
    // exchange past silentTicks without a whole reply (each failed exchange
    // lasts a few ticks), answering again after the first whole reply.
    std::vector<std::uint16_t> health;
    std::size_t errorsBeforeSilent = 0, errorsSeen = 0;
    for (const Heard& h : heard) {
        if (h.command == cmCommError)
            ++errorsSeen;
        if (h.command == cmCommHealth) {
            health.push_back(h.code);
            if (h.code == coderSilent)
                errorsBeforeSilent = errorsSeen;
        }
    }
    EXPECT_EQ(health, (std::vector<std::uint16_t>{coderSilent, coderAnswers}));
    EXPECT_GE(errorsBeforeSilent, 2u);
    EXPECT_LE(errorsBeforeSilent, 5u);
    EXPECT_TRUE(task->coderAnswering());
}

TEST_F(CommTaskTest, ACoderThatNeverAnswersIsToldSilentAfterTheStart)
{
    coder.silent = true;
    ASSERT_TRUE(runCycles(8));
    EXPECT_EQ(count(cmCommHealth), 1u);
    EXPECT_FALSE(task->coderAnswering());
    coder.silent = false;
}

// A request that writes its frame straight from its own fields, as a
// careless transmit() might: any step of it after its owner has destroyed it
// reads freed memory, and so does the queue's bookkeeping once it returns.
class InPlaceRequest : public TxRequest {
public:
    std::uint8_t payload[18] = {0, 7, 0, 14, 'M', 'O', 'R', 'N', 'I', 'N', 'G', 0, 'N', 'E', 'W', 'S', 0, 0};
    std::uint16_t transmit(FrameChannel& channel) override
    {
        channel.beginFrame(sizeof payload);
        channel.putBytes(payload, sizeof payload);
        return channel.endCommand();
    }
    Bytes ack() const
    {
        const framecheck::Block check = coderside::frameCheck(coderside::commandFrame(Bytes(payload, payload + 18)));
        return Bytes(check.begin(), check.end());
    }
};

struct StopCase {
    const char* name;
    std::vector<coderside::Response> script;
    bool silent;
    int stallAfter;           // stop this many bytes into the request's frame; -1: no stall
    std::size_t framesBefore;  // stop once the coder has seen this many frames (and the stall)
    bool ackAfterStop;        // the coder's acknowledgement is on its way when the stop comes
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase stopCases[] = {
    {"while the request's frame is being written", {coderside::endOnly}, false, 12, 1, true},
    {"while the request waits for its acknowledgement", {coderside::endOnly, coderside::silence}, false, -1, 2, true},
    {"while the poll after a failed request waits for replies on the line", {coderside::endOnly, wrongAck()}, false, -1, 3, false},
    {"while the poll after a failed request waits for replies that never come", {coderside::endOnly, wrongAck()}, true, -1, 3, false},
};

class StopTable : public CommTaskTest, public ::testing::WithParamInterface<StopCase> {};

// At program end the windows' request objects are destroyed before the task.
// Wherever the task stands then, it must leave every request alone: no more
// of the frame, no look at the acknowledgement, no queue bookkeeping (the
// sanitizer build sees any of them), and it parks at once instead of waiting
// for a time-out.
TEST_P(StopTable, LeavesTheRequestsAlone)
{
    const StopCase& c = GetParam();
    auto request = std::make_unique<InPlaceRequest>();
    const Bytes ack = request->ack();
    task->queueRequest(request.get());
    coder.script = c.script;
    coder.silent = c.silent;
    int sentOfRequest = 0;
    bool stalled = false;
    testline::onSend([&](std::uint8_t) {
        if (coder.frames.size() == 1 && ++sentOfRequest == c.stallAfter) {
            testline::stallTransmitter(true);
            stalled = true;
        }
    });
    ASSERT_TRUE(coderside::runUntil(*task, coder, [&] {
        return coder.frames.size() == c.framesBefore && (c.stallAfter < 0 || stalled);
    }));
    request.reset();
    testline::stallTransmitter(false);
    testline::takeSent();
    if (c.ackAfterStop)
        testline::feed(ack, 0, 1);
    const std::size_t heardBefore = heard.size();
    const std::int32_t tickBefore = pc::currentTick();
    stopTask();
    EXPECT_TRUE(testline::takeSent().empty()) << "the task went on writing";
    EXPECT_EQ(heard.size(), heardBefore) << "the abandoned exchange was broadcast";
    EXPECT_LT(pc::currentTick() - tickBefore, 2) << "the stop waited for a time-out";
    testline::onSend(nullptr);
    task = std::make_unique<CommTask>(*port);  // for TearDown
}

INSTANTIATE_TEST_SUITE_P(Stop, StopTable, ::testing::ValuesIn(stopCases));

TEST_F(CommTaskTest, NeverStartedTaskParksAtOnce)
{
    stopTask();
    EXPECT_EQ(heard.size(), 0u);
    EXPECT_TRUE(coder.frames.empty());
    task = std::make_unique<CommTask>(*port);
}

// ---- What the operator reads after a fault --------------------------------

// The poll's reply, every byte of it received with these LSR error bits.
coderside::Response replyWithErrors(std::uint8_t lsrErrors)
{
    return [lsrErrors](const Bytes&, const framecheck::Block& check) {
        testline::feed(coderside::Reply(check).endItem().out, lsrErrors);
        return Bytes{};
    };
}

// A command that wants a byte conveyed in the coder's check block, which a
// plain acknowledgement does not hold.
class OffsetRequest : public TxRequest {
public:
    std::uint16_t transmit(FrameChannel& channel) override
    {
        channel.beginFrame(2);
        channel.putByte(0);
        channel.putByte(item::tp);
        channel.endCommand();
        std::uint8_t conveyed = 0;
        return channel.getOffsetByte(conveyed);
    }
};

enum class Queued { nothing, aValue, anOffsetRequest };

struct FaultCase {
    const char* name;
    Queued queued;
    std::vector<coderside::Response> script;
    const char* told;  // the text of the cmCommError broadcast
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase faultCases[] = {
    {"the coder does not answer", Queued::nothing, {coderside::silence}, "No response"},
    {"a reply with parity errors", Queued::nothing, {replyWithErrors(pc::lsrParity)}, "RC upload char error"},
    {"a reply with framing errors", Queued::nothing, {replyWithErrors(pc::lsrFraming)}, "RC upload char error"},
    {"a reply after an overrun", Queued::nothing, {replyWithErrors(pc::lsrOverrun)}, "RC upload char error"},
    {"an acknowledgement that is not the frame's check", Queued::aValue, {coderside::endOnly, wrongAck()},
     "Illegal RC"},
    {"a reply item outside the vocabulary", Queued::nothing,
     {coderside::replies([](Reply& r) { r.word(8).word(0).block(); })}, "Format error"},
    {"no offset where the command expects one", Queued::anOffsetRequest, {coderside::endOnly, coderside::ack},
     "No RC offset"},
};

class FaultTable : public CommTaskTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Members, so that they outlive the task (TearDown stops it first).
    ValueRequest value{item::pi, 0x1234};
    OffsetRequest offset;
};

TEST_P(FaultTable, TellsTheOperatorWhatWentWrong)
{
    const FaultCase& c = GetParam();
    if (c.queued == Queued::aValue)
        task->queueRequest(&value);
    if (c.queued == Queued::anOffsetRequest)
        task->queueRequest(&offset);
    coder.script = c.script;
    ASSERT_TRUE(coderside::runUntil(*task, coder, [&] { return !errors().empty(); }));
    EXPECT_EQ(errors(), (std::vector<std::string>{c.told}));
    ASSERT_TRUE(runCycles(1));
    const auto told = std::find_if(heard.begin(), heard.end(), [](const Heard& h) { return h.command == cmCommError; });
    ASSERT_NE(told + 1, heard.end());
    EXPECT_EQ(told[1].command, cmCommState);
    EXPECT_EQ(told[1].code, 2) << "the next cycle starts afresh";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(faultCases));

// ---- The reply table ------------------------------------------------------

struct Expect {
    std::uint16_t command;
    std::uint16_t code;
    bool null;
    Bytes prefix;  // the payload starts with these bytes
};

struct ReplyCase {
    const char* name;
    CommTask::Profile profile;
    std::function<void(Reply&)> items;
    std::vector<Expect> broadcasts;  // besides cmCommState
    const char* error;               // null: the cycle completes
};

Bytes le16(std::uint16_t v)
{
    Bytes b(2);
    std::memcpy(b.data(), &v, 2);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes textBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

Bytes namesRecord(std::uint16_t count, std::size_t entrySize, std::size_t kept)
{
    Bytes b = le16(count);
    for (std::size_t n = 0; n < kept; ++n) {
        Bytes entry(entrySize, 0);
        const std::string name = "NAME" + std::to_string(n) + "   ";
        std::memcpy(entry.data(), name.data(), 8);
        b.insert(b.end(), entry.begin(), entry.end());
    }
    return b;
}

void names(Reply& r, std::uint16_t count)
{
    r.word(0).word(11).word(count);
    for (std::uint16_t n = 0; n < count; ++n)
        r.text("NAME" + std::to_string(n), 8);
    r.block();
}

const auto rds = CommTask::Profile::rdsctl;
const auto ps = CommTask::Profile::psctl;

std::vector<ReplyCase> replyCases()
{
    return {
        {"end item only", rds, [](Reply&) {}, {}, nullptr},
        {"item 1 empty", rds, [](Reply& r) { r.word(1).word(0).block(); }, {{cmCommReply, 1, false, le16(0)}}, nullptr},
        {"item 1 full", rds, [](Reply& r) { r.word(1).word(1024).bytes(pattern(1024)).block(); },
         {{cmCommReply, 1, false, cat({le16(1024), pattern(1024)})}}, nullptr},
        {"item 1 too long", rds, [](Reply& r) { r.word(1).word(1025).bytes(pattern(1025)).block(); }, {}, "Format error"},
        {"item 2", rds, [](Reply& r) { r.word(2).text("RADIO 1", 8).block(); },
         {{cmCommReply, 2, false, cat({textBytes("RADIO 1 "), {0}})}}, nullptr},
        {"items 3 4 5", rds, [](Reply& r) { r.word(3).word(0xD3C2).block().word(4).word(0xFFFE).block().word(5).word(7).block(); },
         {{cmCommReply, 3, false, le16(0xD3C2)}, {cmCommReply, 4, false, le16(0xFFFE)}, {cmCommReply, 5, false, le16(7)}}, nullptr},
        {"flags without payload", rds, [](Reply& r) { for (int c : {17, 19, 21, 27, 48, 151, 160, 239, 256, 287}) r.word(static_cast<std::uint16_t>(c)).block(); },
         {{cmCommReply, 17, true, {}}, {cmCommReply, 19, true, {}}, {cmCommReply, 21, true, {}}, {cmCommReply, 27, true, {}},
          {cmCommReply, 48, true, {}}, {cmCommReply, 151, true, {}}, {cmCommReply, 160, true, {}}, {cmCommReply, 239, true, {}},
          {cmCommReply, 256, true, {}}, {cmCommReply, 287, true, {}}}, nullptr},
        {"radiotexts", rds, [](Reply& r) { r.word(23).text("Short text B", 32).block().word(24).text("Long text A", 64).block(); },
         {{cmCommReply, 23, false, cat({textBytes("Short text B" + std::string(20, ' ')), {0}})},
          {cmCommReply, 24, false, cat({textBytes("Long text A" + std::string(53, ' ')), {0}})}}, nullptr},
        {"item 8", rds, [](Reply& r) { r.word(8).word(0).block(); }, {}, "Format error"},
        {"item 288", rds, [](Reply& r) { r.word(288).block(); }, {}, "Format error"},
        {"item 152", rds, [](Reply& r) { r.word(3).word(1).block().word(152).block(); }, {{cmCommReply, 3, false, le16(1)}}, "Format error"},
        {"items 6 7 240 255 in rdsctl", rds,
         [](Reply& r) { r.word(6).word(1).word(2).block().word(7).word(3).bytes({'a', 0, 'b'}).block().word(240).word(9).block().word(255).word(8).block(); },
         {}, nullptr},
        {"items 6 7 240 255 in psctl", ps,
         [](Reply& r) { r.word(6).word(1).word(2).block().word(7).word(3).bytes({'a', 0, 'b'}).block().word(240).word(9).block().word(255).word(8).block(); },
         {{cmCommReply, 6, false, cat({le16(1), le16(2)})}, {cmCommReply, 7, false, cat({le16(3), {'a', 0, 'b'}})},
          {cmCommReply, 240, false, le16(9)}, {cmCommReply, 255, false, le16(8)}}, nullptr},
        {"item 7 too long", ps, [](Reply& r) { r.word(7).word(2049).block(); }, {}, "Format error"},
        {"coder status", rds, [](Reply& r) { r.word(0).word(3).word(0x1234).word(0x5678).word(0x9ABC).word(0xDEF0).bytes({1, 2, 3, 4, 5, 6, 7, 8}).block(); },
         {{cmCommExtReply, 3, false, cat({le16(0x1234), le16(0x5678), le16(0xDEF0), le16(0x9ABC), {1, 2, 3, 4, 5, 6, 7, 8}})}}, nullptr},
        {"amplitude and phase", rds, [](Reply& r) { r.word(0).word(4).word(0x0155).block().word(0).word(5).word(0x8001).block(); },
         {{cmCommExtReply, 4, false, le16(0x0155)}, {cmCommExtReply, 5, false, le16(0x8001)}}, nullptr},
        {"sub-code 6", rds, [](Reply& r) { r.word(0).word(6).bytes(pattern(7)).block(); }, {}, "Format error"},
        {"groups per PS change", rds, [](Reply& r) { r.word(0).word(11).word(0).word(5).block(); },
         {{cmCommExtReply, 11, false, cat({le16(0), le16(5)})}}, nullptr},
        {"three PS names", rds, [](Reply& r) { names(r, 3); }, {{cmCommExtReply, 11, false, namesRecord(3, 9, 3)}}, nullptr},
        {"three PS names in psctl", ps, [](Reply& r) { names(r, 3); }, {{cmCommExtReply, 11, false, namesRecord(3, 81, 3)}}, nullptr},
        {"ten PS names keep eight", rds, [](Reply& r) { names(r, 10); }, {{cmCommExtReply, 11, false, namesRecord(10, 9, 8)}}, nullptr},
        {"bad check block", rds,
         [](Reply& r) {
             r.word(3).word(1).block();
             r.word(4).word(2);
             r.check[0] ^= 1;
             r.block();
         },
         {{cmCommReply, 3, false, le16(1)}}, "Illegal RC"},
    };
}

class ReplyTable : public CommTaskTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTable, Broadcasts)
{
    const ReplyCase& c = GetParam();
    task->profile = c.profile;
    heardProfile = c.profile;
    coder.script = {coderside::replies(c.items)};
    ASSERT_TRUE(runCycles(2));
    std::vector<Heard> got;
    for (const Heard& h : heard)
        if (h.command == cmCommReply || h.command == cmCommExtReply)
            got.push_back(h);
    ASSERT_EQ(got.size(), c.broadcasts.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].command, c.broadcasts[i].command);
        EXPECT_EQ(got[i].code, c.broadcasts[i].code);
        EXPECT_EQ(got[i].null, c.broadcasts[i].null);
        ASSERT_GE(got[i].data.size(), c.broadcasts[i].prefix.size());
        EXPECT_EQ(Bytes(got[i].data.begin(), got[i].data.begin() + static_cast<std::ptrdiff_t>(c.broadcasts[i].prefix.size())),
                  c.broadcasts[i].prefix);
    }
    if (c.error == nullptr) {
        EXPECT_TRUE(errors().empty());
        EXPECT_EQ(heard.back().code, 1);  // the next cycle starts with link state 1
    } else {
        EXPECT_EQ(errors(), (std::vector<std::string>{c.error}));
        EXPECT_EQ(heard.back().code, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Items, ReplyTable, ::testing::ValuesIn(replyCases()),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) {
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
                             return name;
                         });

// How deep the link went into the task's stack over all these tests.
class StackReport : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::cout << "[ stack    ] deepest use of the task stack: " << deepestStack << " of "
                  << Coroutine::defaultStackSize << " bytes\n";
    }
};
const auto* const stackReport = ::testing::AddGlobalTestEnvironment(new StackReport);

}  // namespace

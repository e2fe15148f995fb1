// The machine wakes for events: a line that names its next deadline hears
// from the machine only then and before it is asked anything at a new
// instant, what it takes in at its deadline is delivered at once, and the
// transmitter asks the line only when the room it announced is used up.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "pc/linebackend.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/platform.h"
#include "pc/testclock.h"
#include "pcfixture.h"

namespace {

using namespace pctest;
using Bytes = std::vector<std::uint8_t>;

// A line that names its deadline, takes in its characters only when
// serviced at or after it, and counts what it is asked.
class EventLine : public pc::LineBackend {
public:
    // Characters that come in at the first service() from `at` on.
    void arriveAt(std::int64_t at, const Bytes& bytes)
    {
        arrivalAt_ = at;
        arriving_ = bytes;
        setServiceDue(at);
    }
    void service(std::int64_t nowNs) override
    {
        ++services;
        heard = nowNs;
        if (!arriving_.empty() && nowNs >= arrivalAt_) {
            rx_.insert(rx_.end(), arriving_.begin(), arriving_.end());
            arriving_.clear();
        }
        setServiceDue(arriving_.empty() ? serviceNever : arrivalAt_);
    }
    bool receive(std::uint8_t& data, std::uint8_t& errors) override
    {
        if (rx_.empty())
            return false;
        data = rx_.front();
        errors = 0;
        rx_.pop_front();
        return true;
    }
    bool transmitterReady() override { return room > 0; }
    bool transmitterEmpty() override
    {
        ++emptyAsked;
        return empty;
    }
    std::size_t transmitterRoom() override
    {
        ++roomAsked;
        return room;
    }
    void transmit(std::uint8_t byte) override { transmitRun(&byte, 1); }
    void transmitRun(const std::uint8_t* bytes, std::size_t count) override
    {
        runs.emplace_back(bytes, bytes + count);
        room -= count;
        empty = false;
    }

    int services = 0;
    std::int64_t heard = -1;
    int roomAsked = 0;
    int emptyAsked = 0;
    std::size_t room = 32;
    bool empty = true;
    std::vector<Bytes> runs;

private:
    std::int64_t arrivalAt_ = 0;
    Bytes arriving_;
    std::deque<std::uint8_t> rx_;
};

std::vector<std::uint8_t> received;

void handler()
{
    if ((pc::inportb(com1 + iir) & 7) == 4)
        received.push_back(pc::inportb(com1 + rbr));
    pc::outportb(0x20, 0x20);
}

class EventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::resetMachine();
        received.clear();
        pc::attachLine(1, &line);
        pc::setvect(0x0C, handler);
    }
    void TearDown() override { pc::resetMachine(); }
    static void listen()
    {
        pc::disable();
        pc::outportb(com1 + ier, 0x01);
        pc::outportb(0x21, pc::inportb(0x21) & 0xEF);
        pc::outportb(com1 + mcr, 0x09);
        pc::enable();
    }
    // The driver's putChar: THRE, then the character.
    static void putChar(std::uint8_t b)
    {
        ASSERT_EQ(pc::inportb(com1 + lsr) & 0x20, 0x20);
        pc::disable();
        pc::outportb(com1 + rbr, b);
        pc::enable();
    }

    pc::TestClock clock{1000, 0};  // moved only by the test
    EventLine line;
};

TEST_F(EventTest, BetweenItsEventsTheLineHearsOnlyOfANewInstant)
{
    listen();
    line.services = 0;
    for (int i = 0; i < 20; ++i) {
        pc::inportb(com1 + lsr);
        pc::disable();
        pc::enable();
        pc::ticks();
    }
    EXPECT_EQ(line.services, 0) << "nothing happened: the line was left alone";

    clock.advance(500);
    pc::ticks();  // no UART access: nothing to tell the line yet
    EXPECT_EQ(line.services, 0);
    pc::inportb(com1 + msr);
    EXPECT_EQ(line.services, 1) << "asked at a new instant, it hears it first";
    EXPECT_EQ(line.heard, 1500);
    pc::inportb(com1 + lsr);
    EXPECT_EQ(line.services, 1);
}

TEST_F(EventTest, WhatTheLineTakesInAtItsDeadlineIsDeliveredAtTheNextCall)
{
    listen();
    // Named outside a hook, as a test or a model may: the machine hears it.
    line.arriveAt(5000, {0x41, 0x42, 0x43});
    clock.set(4999);
    pc::enable();
    EXPECT_TRUE(received.empty());
    clock.set(5000);
    pc::enable();  // any call into pc/, no port touched
    EXPECT_EQ(received, (Bytes{0x41, 0x42, 0x43}));
}

TEST_F(EventTest, AFrameGoesToTheLineAsOneRunAndTheLineIsAskedOnceForRoom)
{
    line.roomAsked = 0;
    const Bytes frame{0xFF, 0xFB, 0x00, 0x04, 0x11, 0x22, 0x33, 0x44, 0x55};
    for (std::uint8_t b : frame)
        putChar(b);
    EXPECT_EQ(line.roomAsked, 1);
    EXPECT_TRUE(line.runs.empty()) << "gathered while the room lasts";
    EXPECT_EQ(pc::inportb(com1 + lsr) & 0x60, 0x20) << "THRE, and TEMT clear: characters wait";
    pc::idleWait();  // the loop is about to sleep: the line gets them
    ASSERT_EQ(line.runs.size(), 1u);
    EXPECT_EQ(line.runs[0], frame);

    // Room for two: the third character finds THRE clear until the line
    // has room again; a character written anyway is lost, as on the chip.
    line.runs.clear();
    line.room = 2;
    clock.advance(1);  // the room the UART counts is asked again at a new instant
    line.roomAsked = 0;
    putChar(0x01);
    putChar(0x02);
    ASSERT_EQ(line.runs.size(), 1u) << "the room used up: handed over at once";
    EXPECT_EQ(line.runs[0], (Bytes{0x01, 0x02}));
    EXPECT_EQ(pc::inportb(com1 + lsr) & 0x20, 0x00);
    pc::outportb(com1 + rbr, 0x03);
    EXPECT_EQ(pc::machine().uart(1).lostTransmits(), 1u);
    line.room = 5;
    EXPECT_EQ(pc::inportb(com1 + lsr) & 0x20, 0x20);
    EXPECT_EQ(line.roomAsked, 4) << "once for the two, then at every look while there was none";
}

TEST_F(EventTest, TemtOnceSeenHoldsUntilTheNextCharacter)
{
    line.emptyAsked = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pc::inportb(com1 + lsr) & 0x60, 0x60);
    EXPECT_EQ(line.emptyAsked, 1);
    putChar(0x55);
    EXPECT_EQ(pc::inportb(com1 + lsr) & 0x40, 0x00);
    pc::idleWait();
    EXPECT_EQ(pc::inportb(com1 + lsr) & 0x40, 0x00) << "the line still sends it";
    line.empty = true;
    clock.advance(1);  // the line hears of the new instant: its answers are asked again
    EXPECT_EQ(pc::inportb(com1 + lsr) & 0x40, 0x40);
}

// Without a test clock the machine reads CLOCK_MONOTONIC once a pass of
// the loop; a driver that polls LSR without yielding and without reading
// the ticks must still see the transmitter drain.
class DrainsWithTime : public pc::LineBackend {
public:
    void service(std::int64_t nowNs) override { now_ = nowNs; }
    bool receive(std::uint8_t&, std::uint8_t&) override { return false; }
    bool transmitterReady() override { return now_ >= readyAt; }
    void transmit(std::uint8_t) override {}
    std::int64_t readyAt = 0;

private:
    std::int64_t now_ = 0;
};

TEST(EventClock, ADriverPollingTheTransmitterSeesTimePass)
{
    pc::resetMachine();
    DrainsWithTime line;
    pc::attachLine(1, &line);
    line.readyAt = pc::nowNs() + 2000000;  // 2 ms from now
    long polls = 0;
    while ((pc::inportb(com1 + lsr) & 0x20) == 0 && polls < 100000000)
        ++polls;
    EXPECT_LT(polls, 100000000) << "the clock stood still for the poller";
    EXPECT_GE(pc::nowNs(), line.readyAt);
    pc::resetMachine();
}

}  // namespace

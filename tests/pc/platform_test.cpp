// Opening the ports named by the environment, and what the event loop is
// told to wait on.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "pc/hostline.h"
#include "pc/machine.h"
#include "pc/tickclock.h"
#include "pcfixture.h"

namespace {

using namespace pctest;

TEST(Environment, NamesTheDevicesBehindCom1AndCom2)
{
    pc::resetMachine();
    ::setenv("RDS_COM1", "sim", 1);
    ::setenv("RDS_COM2", "/nonexistent/ttyUSB9", 1);
    pc::machine().openFromEnvironment();
    // sim: the port is there, waiting for the simulated coder's line.
    EXPECT_EQ(pc::peekBios(0), com1);
    EXPECT_TRUE(pc::simulatedPort(1));
    EXPECT_EQ(pc::attachedLine(1), nullptr);
    // A device that does not open is a port all the same, on a silent line
    // that says why (and is tried again: see hostlineopen_test.cpp).
    EXPECT_EQ(pc::peekBios(2), com2);
    EXPECT_EQ(pc::deviceError(2), "open /nonexistent/ttyUSB9: No such file or directory");
    // Nothing waits on a silent line: the transmitter is always empty.
    EXPECT_EQ(pc::inportb(com2 + lsr) & 0x60, 0x60);
    ::unsetenv("RDS_COM1");
    ::unsetenv("RDS_COM2");
    pc::resetMachine();
}

// "" and "none" say that the PC has no such port: nothing is opened, now
// or later, and the driver finds a 0 in the COM table.
TEST(Environment, AnEmptyValueOrNoneMeansNoPort)
{
    for (const char* value : {"", "none"}) {
        SCOPED_TRACE(std::string("RDS_COM2=\"") + value + "\"");
        pc::resetMachine();
        pc::TestClock clock;
        ::setenv("RDS_COM1", "sim", 1);
        ::setenv("RDS_COM2", value, 1);
        pc::machine().openFromEnvironment();
        EXPECT_EQ(pc::peekBios(2), 0);
        EXPECT_EQ(pc::attachedLine(2), nullptr);
        EXPECT_FALSE(pc::simulatedPort(2));
        EXPECT_EQ(pc::deviceError(2), "");
        // No device to try again: nothing to wake for.
        EXPECT_EQ(pc::idleWait().deadlineNs, -1);
        clock.advance(3 * pc::HostLine::reopenIntervalNs);
        pc::ticks();
        EXPECT_EQ(pc::attachedLine(2), nullptr);
        EXPECT_EQ(pc::peekBios(0), com1) << "COM1 is there all the same";
    }
    ::unsetenv("RDS_COM1");
    ::unsetenv("RDS_COM2");
    pc::resetMachine();
}

class IdleWaitTest : public PcFixture {};

TEST_F(IdleWaitTest, NamesTheNextArrivalAndWhileListeningTheNextTick)
{
    EXPECT_EQ(pc::idleWait().fd, -1);
    EXPECT_EQ(pc::idleWait().deadlineNs, -1);
    line.arrive(40, 0x01);
    EXPECT_EQ(pc::idleWait().deadlineNs, pc::tickDeadlineNs(40));
    // The driver listens with a time-out counted in ticks: wake it at the next one.
    out(ier, 0x01);
    out(mcr, 0x09);
    clock.advanceToTick(10);
    EXPECT_EQ(pc::idleWait().deadlineNs, pc::tickDeadlineNs(11));
    EXPECT_EQ(pc::ticksAt(static_cast<std::uint64_t>(pc::tickDeadlineNs(11))), 11u);
}

}  // namespace

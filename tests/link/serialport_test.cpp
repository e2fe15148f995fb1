// The UART driver: register values and sequences, interrupt wiring, the
// receive buffer and its time-outs, and a machine without a port.
#include "link/serialport.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "link/coroutine.h"
#include "pc/hostline.h"
#include "pc/pc.h"
#include "pc/platform.h"
#include "pc/testclock.h"
#include "tests/link/testline.h"
#include "tests/pc/ptytools.h"

namespace {

void oldHandler() {}

// Runs a piece of driver code as a task, the way the communication task
// does, so that its waits yield back here.
struct Slice : Coroutine {
    std::function<void()> work;
    void body() override { work(); }
};

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testline::attach();
        testline::setPicMask(0xB8);
        pc::setvect(0x0C, oldHandler);
        pc::setvect(0x0B, oldHandler);
    }
};

TEST_F(SerialPortTest, ConstructionProgramsTheLineAndInstallsTheHandler)
{
    {
        SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
        EXPECT_EQ(SerialPort::base(), 0x3F8);
        EXPECT_EQ(testline::divisor(), 12);
        EXPECT_EQ(testline::lcr(), 0x1F);
        EXPECT_EQ(testline::vector(0x0C), &SerialPort::receiveInterrupt);
        // Only the receive turn enables anything.
        EXPECT_EQ(testline::ier(), 0);
        EXPECT_EQ(testline::mcr(), 0);
        EXPECT_EQ(testline::picMask(), 0xB8);
        port.turnToReceive();
        EXPECT_EQ(testline::picMask(), 0xA8);
    }
    // At exit: 9600 baud, 8N2, interrupts off, lines down, old vector back.
    EXPECT_EQ(testline::divisor(), 12);
    EXPECT_EQ(testline::lcr(), 0x07);
    EXPECT_EQ(testline::ier(), 0);
    EXPECT_EQ(testline::mcr(), 0);
    EXPECT_EQ(testline::picMask() & 0x10, 0x10);
    EXPECT_EQ(testline::vector(0x0C), &oldHandler);
    EXPECT_FALSE(testline::touchedLowPorts());
}

TEST_F(SerialPortTest, SetBaudWritesTheDivisorUnderDlab)
{
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    const unsigned changes = testline::formatChanges();
    EXPECT_EQ(port.setBaud(19200), 0);
    EXPECT_EQ(testline::divisor(), 6);
    EXPECT_EQ(testline::lcr(), 0x1F);  // DLAB cleared again, format kept
    EXPECT_EQ(testline::formatChanges(), changes + 1);
    EXPECT_EQ(port.setBaud(9600), 0);
    EXPECT_EQ(testline::divisor(), 12);
    for (std::int16_t bad : {0, -9600, 1}) {
        EXPECT_EQ(port.setBaud(bad), -1) << bad;
        EXPECT_EQ(testline::divisor(), 12) << bad;
        EXPECT_EQ(testline::lcr(), 0x1F) << bad;
    }
    EXPECT_EQ(testline::formatChanges(), changes + 2);
}

TEST_F(SerialPortTest, SetLineControl)
{
    struct Case {
        std::uint16_t parity, dataBits, stopBits;
        int result;
        std::uint8_t lcr;  // after the call; 0x1F = unchanged
    };
    static const Case cases[] = {
        {24, 8, 2, 0, 0x1F}, {0, 8, 2, 0, 0x07}, {8, 7, 1, 0, 0x0A}, {0, 5, 1, 0, 0x00},
        {24, 4, 2, -1, 0x1F}, {24, 9, 2, -1, 0x1F}, {24, 8, 0, -1, 0x1F}, {24, 8, 3, -1, 0x1F},
        {16, 8, 2, -1, 0x1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parity " << c.parity << " data " << c.dataBits << " stop " << c.stopBits);
        SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
        EXPECT_EQ(port.setLineControl(c.parity, c.dataBits, c.stopBits), c.result);
        EXPECT_EQ(testline::lcr(), c.lcr);
    }
}

TEST_F(SerialPortTest, LineTurns)
{
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    port.turnToReceive();
    EXPECT_EQ(testline::ier(), 0x01);   // received data only
    EXPECT_EQ(testline::picMask(), 0xA8);
    EXPECT_EQ(testline::mcr(), 0x09);   // DTR and OUT2, RTS off
    port.turnToTransmit();
    EXPECT_EQ(testline::ier(), 0x00);
    EXPECT_EQ(testline::picMask(), 0xB8);
    EXPECT_EQ(testline::mcr(), 0x02);   // RTS only
}

TEST_F(SerialPortTest, PortSelectionFollowsTheBiosWord)
{
    // COM1 at the second address: IRQ 3, vector 0x0B, mask bit 0x08.
    testline::attach(0x2F8, 0x3E8);
    testline::setPicMask(0xB8);
    pc::setvect(0x0B, oldHandler);
    EXPECT_EQ(SerialPort::portBase(1), 0x2F8);
    EXPECT_EQ(SerialPort::portBase(2), 0);  // 0x3E8 is no port of ours
    EXPECT_EQ(SerialPort::portBase(3), 0);
    {
        SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
        EXPECT_EQ(testline::vector(0x0B), &SerialPort::receiveInterrupt);
        EXPECT_EQ(testline::lcr(0x2F8), 0x1F);
        port.turnToReceive();
        EXPECT_EQ(testline::picMask(), 0xB0);
        port.turnToTransmit();
        EXPECT_EQ(testline::picMask(), 0xB8);
    }
    EXPECT_EQ(testline::vector(0x0B), &oldHandler);

    testline::attach(0, 0);
    EXPECT_EQ(SerialPort::portBase(1), 0);
    EXPECT_EQ(SerialPort::portBase(2), 0);
}

TEST_F(SerialPortTest, ReceivedCharactersCarryTheirErrorBits)
{
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    port.turnToReceive();
    testline::feed({0x41});
    testline::feed({0x42}, 0x04);  // parity
    testline::feed({0x43}, 0x08);  // framing
    testline::feed({0x44}, 0x0C);
    testline::feed({0x45}, 0x02);  // overrun
    EXPECT_EQ(port.receive(0), 0x0041);
    EXPECT_EQ(port.receive(0), 0x0442);
    EXPECT_EQ(port.receive(0), 0x0843);
    EXPECT_EQ(port.receive(0), 0x0C44);
    EXPECT_EQ(port.receive(0), 0x0245);
}

TEST_F(SerialPortTest, TurnToSendingEmptiesTheBuffer)
{
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    port.turnToReceive();
    testline::feed({0x41, 0x42, 0x43});
    for (int i = 0; i < 5; ++i)
        pc::ticks();  // each call into pc/ lets the interrupt take a character
    EXPECT_EQ(SerialPort::available(), 3u);
    EXPECT_EQ(port.receive(0), 0x41);
    // What was left unread is gone after the next turn to sending.
    port.turnToTransmit();
    EXPECT_EQ(SerialPort::available(), 0u);
    port.turnToReceive();
    testline::feed({0x44});
    EXPECT_EQ(port.receive(0), 0x44);
}

TEST_F(SerialPortTest, ReceiveLooksAtDataBeforeTheClock)
{
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    port.turnToReceive();
    std::uint16_t entry = 0;
    Slice slice;
    slice.work = [&] { entry = port.receive(0); };

    // Time-out 0, empty buffer: it waits until the tick has moved once.
    EXPECT_EQ(slice.resume(1), 1);
    EXPECT_EQ(slice.resume(1), 1);
    testline::advance(1);
    EXPECT_EQ(slice.resume(1), -1);
    EXPECT_EQ(entry, SerialPort::timedOut);

    // An entry that is there when the task runs again is taken, however late.
    Slice late;
    late.work = [&] { entry = port.receive(2); };
    EXPECT_EQ(late.resume(1), 1);
    testline::advance(10);
    testline::feed({0x5A});
    EXPECT_EQ(late.resume(1), -1);
    EXPECT_EQ(entry, 0x5A);

    // Time-out 0 with an entry waiting returns it at once.
    testline::feed({0x33});
    pc::ticks();  // the interrupt takes it into the buffer
    EXPECT_EQ(SerialPort::available(), 1u);
    EXPECT_EQ(port.receive(0), 0x33);
}

TEST_F(SerialPortTest, HandshakeWaitsForCts)
{
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::ctsHandshake);
    testline::setCts(false);
    Slice slice;
    slice.work = [&] { port.turnToTransmit(); };
    EXPECT_EQ(slice.resume(1), 1);
    EXPECT_EQ(slice.resume(1), 1);
    EXPECT_EQ(testline::mcr(), 0x02);  // RTS is up while it waits
    testline::setCts(true);
    EXPECT_EQ(slice.resume(1), -1);
}

TEST_F(SerialPortTest, WithoutAPortNothingIsTouchedAndNothingHangs)
{
    testline::attach(0, 0);
    testline::setPicMask(0xB8);
    const unsigned changes = testline::formatChanges();
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    EXPECT_EQ(SerialPort::base(), 0);
    EXPECT_EQ(port.setBaud(9600), -1);
    EXPECT_EQ(port.setLineControl(24, 8, 2), -1);
    EXPECT_EQ(port.selectPort(2), -1);
    EXPECT_EQ(port.requestPort(1), -1);
    std::uint16_t entry = 0;
    Slice slice;
    slice.work = [&] {
        port.turnToTransmit();
        port.putChar(0x55);
        port.putCharNoYield(0x55);
        port.turnToReceive();
        entry = port.receive(2);
    };
    int resumes = 0;
    while (slice.resume(1) != -1 && resumes < 100) {
        testline::advance(1);
        ++resumes;
    }
    EXPECT_EQ(entry, SerialPort::timedOut);
    EXPECT_EQ(resumes, 3);  // the only waits were the three ticks of the time-out
    for (std::uint16_t base : {0x3F8, 0x2F8}) {
        EXPECT_EQ(testline::lcr(base), 0) << base;
        EXPECT_EQ(testline::divisor(base), 0) << base;
        EXPECT_EQ(testline::ier(base), 0) << base;
        EXPECT_EQ(testline::mcr(base), 0) << base;
    }
    EXPECT_EQ(testline::picMask(), 0xB8);
    EXPECT_EQ(testline::formatChanges(), changes);
    EXPECT_TRUE(testline::takeSent().empty());
    EXPECT_FALSE(testline::touchedLowPorts());
}

// On a host device the line reads the device only when the event loop
// finds its descriptor readable or when the driver decides a time-out; a
// byte that has reached the host just before the give-up tick is taken,
// never counted as missing. A pty stands in for the device (the test owns
// its master), on pc's test clock.
TEST(SerialPortHostLine, AByteThatCameJustBeforeTheTimeOutTickIsTaken)
{
    for (bool loopSaysReadable : {false, true}) {
        SCOPED_TRACE(loopSaysReadable ? "the loop finds the line readable" : "only the time-out looks");
        testline::attach();  // the machine afresh, and its test clock at 0, moved only by the test
        pc::TestClock& clock = *pc::TestClock::current();
        pctest::ScratchDir dir;
        const std::string path = dir.file("coder");
        pctest::Pty pty = pctest::openPty();
        ASSERT_GE(pty.master, 0);
        pctest::relink(pty.slave, path);
        ASSERT_TRUE(pc::openDevice(1, path)) << pc::deviceError(1);
        {
            SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
            std::uint16_t entry = 0;
            bool done = false;
            Slice slice;
            slice.work = [&] {
                port.turnToReceive();
                entry = port.receive(2);
                done = true;
            };
            slice.resume(1);
            ASSERT_FALSE(done);
            const pc::TIdleWaitInfo w = pc::idleWait();
            const std::int64_t giveUp = pc::tickDeadlineNs(pc::currentTick() + 3);
            EXPECT_EQ(w.deadlineNs, giveUp) << "the loop sleeps until the time-out is decided";
            ASSERT_GE(w.fd, 0);

            // The coder's byte reaches the host a nanosecond before the tick.
            clock.set(giveUp - 1);
            ASSERT_EQ(::write(pty.master, "A", 1), 1);
            pollfd p{w.fd, POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 2000), 1);  // the kernel has moved it on
            slice.resume(1);
            if (loopSaysReadable) {
                EXPECT_FALSE(done) << "read before the loop said so";
                pc::lineReadable();
                slice.resume(1);
                EXPECT_TRUE(done);
            } else {
                EXPECT_FALSE(done) << "the device was read though nobody said it was readable";
                clock.set(giveUp);
                slice.resume(1);
                ASSERT_TRUE(done);
            }
            EXPECT_EQ(entry, 'A');

            // Nothing comes: at the tick the time-out is decided, not before.
            done = false;
            Slice again;
            again.work = [&] {
                entry = port.receive(2);
                done = true;
            };
            again.resume(1);
            const std::int64_t next = pc::tickDeadlineNs(pc::currentTick() + 3);
            EXPECT_EQ(pc::idleWait().deadlineNs, next);
            clock.set(next - 1);
            again.resume(1);
            EXPECT_FALSE(done);
            clock.set(next);
            again.resume(1);
            EXPECT_TRUE(done);
            EXPECT_EQ(entry, SerialPort::timedOut);
        }
        pc::resetMachine();
        ::close(pty.master);
    }
}

// A USB adapter that cannot do 2 stop bits says yes all the same: the
// format read back tells, and the port's problem, which the status line
// shows in place of the hint, says so while it lasts. A pty stands in for
// the adapter behind the termios seam.
int withoutTwoStopBits(int fd, const termios& t)
{
    termios taken = t;
    taken.c_cflag &= ~CSTOPB;
    return pc::systemTermios.set(fd, taken);
}

int systemGet(int fd, termios& t)
{
    return pc::systemTermios.get(fd, t);
}

TEST(SerialPortHostLine, AFormatTheAdapterDidNotTakeIsThePortsProblem)
{
    testline::attach();
    pctest::ScratchDir dir;
    const std::string path = dir.file("coder");
    pctest::Pty pty = pctest::openPty();
    ASSERT_GE(pty.master, 0);
    pctest::relink(pty.slave, path);
    {
        pc::HostLine adapter(path, 0, {systemGet, withoutTwoStopBits});
        ASSERT_TRUE(adapter.isOpen()) << adapter.lastError();
        pc::attachLine(1, &adapter);
        {
            SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
            EXPECT_EQ(SerialPort::lineProblem(), "COM1: tcsetattr " + path + ": 2 stop bits not taken");
            port.setLineControl(SerialPort::parityEven, 8, 1);
            EXPECT_EQ(SerialPort::lineProblem(), "") << "a format it takes";
        }
        pc::attachLine(1, nullptr);
    }
    pc::resetMachine();
    ::close(pty.master);
}

}  // namespace

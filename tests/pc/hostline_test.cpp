// The termios line: PARMRK decoding, and one run against a pty standing in
// for the device (the test owns the master behind a stable symlink: closing
// it is the cable pulled, a new master is the device plugged back).
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/hostline.h"
#include "pc/parmrkreader.h"
#include "pcfixture.h"
#include "ptytools.h"

namespace {

using namespace pctest;
using Bytes = std::vector<std::uint8_t>;
using Chars = std::vector<std::pair<std::uint8_t, std::uint8_t>>;  // data, LSR error bits

struct MarkCase {
    const char* name;
    Bytes raw;
    Chars chars;
};

const MarkCase markCases[] = {
    {"plain bytes", {0x41, 0x00, 0x42}, {{0x41, 0}, {0x00, 0}, {0x42, 0}}},
    {"FF FF is a data byte FF", {0x41, 0xFF, 0xFF, 0x42}, {{0x41, 0}, {0xFF, 0}, {0x42, 0}}},
    {"FF 00 c is c with an error", {0xFF, 0x00, 0x42, 0x43}, {{0x42, pc::lsrParity}, {0x43, 0}}},
    {"FF 00 00 is a break", {0xFF, 0x00, 0x00}, {{0x00, pc::lsrBreak | pc::lsrFraming}}},
    {"FF FF FF 00 FF: data FF, then FF with an error",
     {0xFF, 0xFF, 0xFF, 0x00, 0xFF},
     {{0xFF, 0}, {0xFF, pc::lsrParity}}},
    {"what a pty with PARMRK delivers for 41 FF 00 42 FF FF",
     {0x41, 0xFF, 0xFF, 0x00, 0x42, 0xFF, 0xFF, 0xFF, 0xFF},
     {{0x41, 0}, {0xFF, 0}, {0x00, 0}, {0x42, 0}, {0xFF, 0}, {0xFF, 0}}},
};

TEST(ParmrkReader, DecodesMarksSplitAnywhereAcrossReads)
{
    for (const MarkCase& c : markCases) {
        // Every split point: a mark may straddle two reads.
        for (std::size_t split = 0; split <= c.raw.size(); ++split) {
            SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
            pc::ParmrkReader reader;
            Chars got;
            const auto emit = [&got](std::uint8_t d, std::uint8_t e) { got.emplace_back(d, e); };
            for (std::size_t i = 0; i < split; ++i)
                reader.feed(c.raw[i], emit);
            for (std::size_t i = split; i < c.raw.size(); ++i)
                reader.feed(c.raw[i], emit);
            EXPECT_EQ(got, c.chars);
        }
    }
}

// ---- the pty run ----

std::vector<std::uint16_t> received;

void ptyHandler()
{
    if ((pc::inportb(com1 + iir) & 7) == 4) {
        const std::uint8_t data = pc::inportb(com1 + rbr);
        const std::uint8_t status = pc::inportb(com1 + lsr);
        received.push_back(static_cast<std::uint16_t>(data | ((status & 0x0E) << 8)));
    }
    pc::outportb(0x20, 0x20);
}

// The kernel moves pty data on asynchronously: wait for it the way the
// event loop does, on the line's descriptor, for at most about two seconds.
bool settle(const std::function<bool()>& done)
{
    for (int i = 0; i < 200 && !done(); ++i) {
        const pc::TIdleWaitInfo w = pc::idleWait();
        pollfd p{w.fd, POLLIN, 0};
        ::poll(&p, w.fd >= 0 ? 1 : 0, 10);
        pc::ticks();
    }
    return done();
}

Bytes readMaster(int fd, std::size_t want)
{
    Bytes got;
    for (int i = 0; i < 200 && got.size() < want; ++i) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 10);
        std::uint8_t buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.insert(got.end(), buf, buf + n);
    }
    return got;
}

void sendByte(std::uint8_t b)
{
    // The driver's putChar, its yield being a read of the clock.
    for (int i = 0; i < 100000 && !(pc::inportb(com1 + lsr) & 0x20); ++i)
        pc::ticks();
    pc::outportb(com1 + rbr, b);
}

TEST(HostLinePty, RawExclusiveLineThatSurvivesTheDeviceGoingAway)
{
    pc::resetMachine();
    pc::TestClock clock;
    received.clear();

    char dirTemplate[] = "/tmp/pc-pty-XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string path = dir + "/coder";
    Pty a = openPty();
    ASSERT_GE(a.master, 0);
    relink(a.slave, path);

    // Open: raw, CLOCAL, PARMRK, no flow control (master and slave share termios).
    ASSERT_TRUE(pc::openDevice(1, path)) << pc::deviceError(1);
    EXPECT_EQ(pc::peekBios(0), com1);
    auto* host = dynamic_cast<pc::HostLine*>(pc::attachedLine(1));
    ASSERT_NE(host, nullptr);
    termios t{};
    ASSERT_EQ(::tcgetattr(a.master, &t), 0);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_TRUE(t.c_iflag & PARMRK);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);

    // A second program finds no port.
    {
        pc::HostLine second(path);
        EXPECT_FALSE(second.isOpen());
        EXPECT_EQ(second.problem(), "open " + path + ": in use by another program");
    }

    // The driver's set-up and turn to receiving: 9600 baud 8N2.
    pc::outportb(com1 + lcr, 0x80);
    pc::outportb(com1 + rbr, 12);
    pc::outportb(com1 + ier, 0);
    pc::outportb(com1 + lcr, 0x07);
    ASSERT_EQ(::tcgetattr(a.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    pc::setvect(0x0C, ptyHandler);
    pc::disable();
    pc::outportb(com1 + ier, 1);
    pc::outportb(0x21, pc::inportb(0x21) & 0xEF);
    pc::outportb(com1 + mcr, 0x09);  // the pty's ENOTTY for modem lines is ignored
    pc::enable();

    // From the device to the interrupt routine; a data byte FF survives PARMRK.
    ASSERT_EQ(::write(a.master, "A\xFF" "B", 3), 3);
    ASSERT_TRUE(settle([] { return received.size() >= 3; }));
    EXPECT_EQ(received, (std::vector<std::uint16_t>{'A', 0xFF, 'B'}));

    // From the UART to the device.
    pc::outportb(com1 + mcr, 0x02);
    for (std::uint8_t b : {0x00, 0xFF, 0x7E})
        sendByte(b);
    EXPECT_EQ(readMaster(a.master, 3), (Bytes{0x00, 0xFF, 0x7E}));
    EXPECT_EQ(pc::inportb(com1 + msr) & 0x10, 0x10);  // no modem lines: CTS reads as asserted

    // Nobody reads the device any more: the sender is held back a bounded
    // time, then what the device refuses is dropped.
    const std::int64_t before = clock.now();
    for (int i = 0; i < 200000 && host->droppedTransmits() < 10; ++i)
        sendByte(static_cast<std::uint8_t>(i));
    EXPECT_GE(host->droppedTransmits(), 10u);
    EXPECT_LT(clock.now() - before, 2000000000);  // held back about 0.1 s of clock, not for ever

    // The cable is pulled: a silent line that swallows what is sent.
    ::close(a.master);
    pc::ticks();
    EXPECT_FALSE(host->isOpen());
    EXPECT_EQ(pc::peekBios(0), com1);
    EXPECT_EQ(pc::inportb(com1 + lsr) & 0x61, 0x60);
    sendByte(0x55);
    EXPECT_GE(pc::idleWait().deadlineNs, clock.now());  // the next attempt to reopen

    // Plugged back in behind the same name: reopened within about a second.
    Pty b = openPty();
    ASSERT_GE(b.master, 0);
    relink(b.slave, path);
    pc::ticks();
    EXPECT_FALSE(host->isOpen());
    clock.advance(pc::HostLine::reopenIntervalNs);
    pc::ticks();
    ASSERT_TRUE(host->isOpen()) << host->lastError();
    ASSERT_EQ(::tcgetattr(b.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B9600);  // the UART's format again
    pc::outportb(com1 + mcr, 0x09);
    ASSERT_EQ(::write(b.master, "C", 1), 1);
    ASSERT_TRUE(settle([] { return received.size() >= 4; }));
    EXPECT_EQ(received.back(), 'C');

    // Released: the device gets the settings it had when it was opened.
    pc::close();
    ASSERT_EQ(::tcgetattr(b.master, &t), 0);
    EXPECT_TRUE(t.c_lflag & ICANON);
    EXPECT_EQ(cfgetospeed(&t), B38400);

    pc::resetMachine();
    ::close(b.master);
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace

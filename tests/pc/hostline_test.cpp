// The termios line against a pty standing in for the device (the test owns
// the master behind a stable symlink: closing it is the cable pulled, a new
// master is the device plugged back), and against devices that do not take
// the whole format.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/hostline.h"
#include "pcfixture.h"
#include "ptytools.h"

namespace {

using namespace pctest;
using Bytes = std::vector<std::uint8_t>;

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
// event loop does, on the line's descriptor, telling the line when it is
// readable, for at most about two seconds.
bool settle(const std::function<bool()>& done)
{
    for (int i = 0; i < 200 && !done(); ++i) {
        const pc::TIdleWaitInfo w = pc::idleWait();
        pollfd p{w.fd, POLLIN, 0};
        if (::poll(&p, w.fd >= 0 ? 1 : 0, 10) > 0)
            pc::lineReadable();
        pc::ticks();
    }
    return done();
}

Bytes readMaster(int fd, std::size_t want)
{
    Bytes got;
    for (int i = 0; i < 200 && got.size() < want; ++i) {
        pc::idleWait();  // the loop about to sleep: the line sends what it gathered
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 10);
        std::uint8_t buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// The driver's putChar, its yield being a read of the clock (the event
// loop's sleep, which also sends what the line has gathered); returns how
// long it waited for THRE.
std::int64_t sendByte(std::uint8_t b)
{
    const std::int64_t start = pc::nowNs();
    for (int i = 0; i < 100000 && !(pc::inportb(com1 + lsr) & 0x20); ++i) {
        pc::idleWait();
        pc::ticks();
    }
    pc::outportb(com1 + rbr, b);
    return pc::nowNs() - start;
}

// COM1's device is a pty, opened through the machine as RDS_COM1 would.
class PtyDevice : public ::testing::Test {
public:
    void SetUp() override
    {
        pc::resetMachine();
        received.clear();
        pty = openPty();
        ASSERT_GE(pty.master, 0);
        relink(pty.slave, path);
        ASSERT_TRUE(pc::openDevice(1, path)) << pc::deviceError(1);
        EXPECT_EQ(pc::peekBios(0), com1);
        host = dynamic_cast<pc::HostLine*>(pc::attachedLine(1));
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        pc::resetMachine();
        if (pty.master >= 0)
            ::close(pty.master);
    }

    // The driver sets the format (divisor and LCR, as SerialPort does).
    static void driverSets(std::uint8_t divisor, std::uint8_t lineControl)
    {
        pc::outportb(com1 + lcr, 0x80);
        pc::outportb(com1 + rbr, divisor);
        pc::outportb(com1 + ier, 0);
        pc::outportb(com1 + lcr, lineControl);
    }
    // The driver's set-up, 9600 baud 8N2, and its turn to receiving.
    static void driverListens()
    {
        driverSets(12, 0x07);
        pc::setvect(0x0C, ptyHandler);
        pc::disable();
        pc::outportb(com1 + ier, 1);
        pc::outportb(0x21, pc::inportb(0x21) & 0xEF);
        pc::outportb(com1 + mcr, 0x09);  // the pty's ENOTTY for modem lines is ignored
        pc::enable();
    }
    termios deviceSettings() const
    {
        termios t{};
        EXPECT_EQ(::tcgetattr(pty.master, &t), 0);  // master and slave share them
        return t;
    }
    // Seen while listening.
    void pullCable()
    {
        ::close(pty.master);
        pty.master = -1;
        pc::outportb(com1 + mcr, 0x09);
        EXPECT_TRUE(settle([&] { return !host->isOpen(); }));
    }

    pc::TestClock clock;
    ScratchDir dir;
    const std::string path = dir.file("coder");
    Pty pty;
    pc::HostLine* host = nullptr;
};

struct PtyBehaviour {
    const char* name;
    void (*run)(PtyDevice&);
};

void PrintTo(const PtyBehaviour& b, std::ostream* os) { *os << b.name; }

const PtyBehaviour ptyBehaviours[] = {
    {"opens raw with CLOCAL and PARMRK, without flow control",
     [](PtyDevice& f) {
         const termios t = f.deviceSettings();
         EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
         EXPECT_TRUE(t.c_iflag & PARMRK);
         EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
         EXPECT_TRUE(t.c_cflag & CLOCAL);
         EXPECT_FALSE(t.c_cflag & CRTSCTS);
         EXPECT_EQ(t.c_cc[VMIN], 0);
         EXPECT_EQ(t.c_cc[VTIME], 0);
     }},
    {"is exclusive: a second program finds it in use",
     [](PtyDevice& f) {
         pc::HostLine second(f.path);
         EXPECT_FALSE(second.isOpen());
         EXPECT_EQ(second.problem(), "open " + f.path + ": in use by another program");
     }},
    {"hands what the device sends to the interrupt, a data byte FF too",
     [](PtyDevice& f) {
         f.driverListens();
         ASSERT_EQ(::write(f.pty.master, "A\xFF" "B", 3), 3);
         ASSERT_TRUE(settle([] { return received.size() >= 3; }));
         EXPECT_EQ(received, (std::vector<std::uint16_t>{'A', 0xFF, 'B'}));
     }},
    {"sends what the UART is given",
     [](PtyDevice& f) {
         f.driverListens();
         pc::outportb(com1 + mcr, 0x02);
         for (std::uint8_t b : {0x00, 0xFF, 0x7E})
             sendByte(b);
         EXPECT_EQ(readMaster(f.pty.master, 3), (Bytes{0x00, 0xFF, 0x7E}));
     }},
    {"reads CTS as asserted, having no modem lines",
     [](PtyDevice& f) {
         f.driverListens();
         pc::outportb(com1 + mcr, 0x02);
         EXPECT_EQ(pc::inportb(com1 + msr) & 0x10, 0x10);
     }},
    {"holds the sender back a bounded time once nobody reads, then drops",
     [](PtyDevice& f) {
         f.driverListens();
         pc::outportb(com1 + mcr, 0x02);
         std::int64_t longest = 0;
         for (int i = 0; i < 200000 && f.host->droppedTransmits() < 10; ++i)
             longest = std::max(longest, sendByte(static_cast<std::uint8_t>(i)));
         EXPECT_GE(f.host->droppedTransmits(), 10u);
         EXPECT_LT(longest, 2 * pc::HostLine::minStallNs);  // about 0.1 s of clock, not for ever
     }},
    {"is a silent line that swallows what is sent once the cable is pulled",
     [](PtyDevice& f) {
         f.driverListens();
         f.pullCable();
         pc::outportb(com1 + mcr, 0x02);
         EXPECT_EQ(pc::peekBios(0), com1);
         EXPECT_EQ(pc::inportb(com1 + lsr) & 0x61, 0x60);
         sendByte(0x55);
         EXPECT_GE(pc::idleWait().deadlineNs, f.clock.now());  // the next attempt to reopen
     }},
    {"reopens the device plugged back behind the same name, with the UART's format",
     [](PtyDevice& f) {
         f.driverListens();
         f.pullCable();
         f.pty = openPty();
         ASSERT_GE(f.pty.master, 0);
         relink(f.pty.slave, f.path);
         pc::ticks();
         EXPECT_FALSE(f.host->isOpen()) << "tried again before a second had passed";
         f.clock.advance(pc::HostLine::reopenIntervalNs);
         pc::ticks();
         ASSERT_TRUE(f.host->isOpen()) << f.host->lastError();
         const termios t = f.deviceSettings();
         EXPECT_EQ(cfgetospeed(&t), B9600);
         EXPECT_TRUE(t.c_cflag & CSTOPB);
         ASSERT_EQ(::write(f.pty.master, "C", 1), 1);
         ASSERT_TRUE(settle([] { return !received.empty(); }));
         EXPECT_EQ(received.back(), 'C');
     }},
    {"gives the device back the settings it had when it was opened",
     [](PtyDevice& f) {
         f.driverListens();
         pc::close();
         const termios t = f.deviceSettings();
         EXPECT_TRUE(t.c_lflag & ICANON);
         EXPECT_EQ(cfgetospeed(&t), B38400);
     }},
};

class PtyLine : public PtyDevice, public ::testing::WithParamInterface<PtyBehaviour> {};

TEST_P(PtyLine, Behaves)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(HostLine, PtyLine, ::testing::ValuesIn(ptyBehaviours),
                         [](const ::testing::TestParamInfo<PtyBehaviour>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

// What the driver writes to the divisor latch and LCR is what the device
// gets, read back: a pty keeps the speed, the stop bits and which parity,
// and its CS8 without parity enable is no problem to report.
TEST_F(PtyDevice, TakesTheDriversFormatAndSeesNoProblemInAPtysCs8WithoutParity)
{
    struct Case {
        const char* name;
        std::uint8_t divisor, lineControl;
        speed_t speed;
        bool twoStopBits, odd;
    };
    static const Case cases[] = {
        {"9600 8N2", 12, 0x07, B9600, true, false},  {"9600 8E2", 12, 0x1F, B9600, true, false},
        {"9600 8O2", 12, 0x0F, B9600, true, true},   {"19200 7E1", 6, 0x1A, B19200, false, false},
        {"115200 8O1", 1, 0x0B, B115200, false, true}, {"2400 8N1", 48, 0x03, B2400, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driverSets(c.divisor, c.lineControl);
        const termios t = deviceSettings();
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ(host->problem(), "");
        EXPECT_EQ(pc::deviceError(1), "");
    }
}

// Devices that take less than they are asked for, behind the termios seam
// (on a pty, which has the descriptor): what they did not take is the
// line's problem while it lasts, and a format they take clears it.
int systemGet(int fd, termios& t)
{
    return pc::systemTermios.get(fd, t);
}

int systemSet(int fd, const termios& t)
{
    return pc::systemTermios.set(fd, t);
}

int withoutTwoStopBits(int fd, const termios& t)
{
    termios taken = t;
    taken.c_cflag &= ~CSTOPB;
    return pc::systemTermios.set(fd, taken);
}

int atMost9600(int fd, const termios& t)
{
    termios taken = t;
    if (cfgetospeed(&taken) > B9600) {
        cfsetospeed(&taken, B9600);
        cfsetispeed(&taken, B9600);
    }
    return pc::systemTermios.set(fd, taken);
}

int refusing(int, const termios&)
{
    errno = EINVAL;
    return -1;
}

TEST(HostLineFormat, AFormatTheDeviceDidNotTakeIsTheLinesProblem)
{
    struct Case {
        const char* name;
        int (*set)(int, const termios&);
        pc::LineFormat format;
        const char* problem;            // after the path
        const char* problemAfter8N1;    // once the format is 9600 8N1
    };
    static const Case cases[] = {
        {"a device that takes it all", systemSet, {9600, 8, pc::Parity::even, 2, false}, "", ""},
        {"an adapter without 2 stop bits", withoutTwoStopBits, {9600, 8, pc::Parity::even, 2, false},
         ": 2 stop bits not taken", ""},
        {"an adapter no faster than 9600", atMost9600, {115200, 8, pc::Parity::none, 1, false},
         ": 115200 baud not taken", ""},
        {"a driver that refuses the settings (the pty's stay)", refusing, {9600, 8, pc::Parity::even, 2, false},
         ": 9600 baud, 2 stop bits not taken", ": 9600 baud not taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.file("coder");
        Pty pty = openPty();
        ASSERT_GE(pty.master, 0);
        relink(pty.slave, path);
        const auto told = [&path](const char* problem) {
            return *problem ? "tcsetattr " + path + problem : std::string();
        };
        {
            pc::HostLine line(path, 0, {systemGet, c.set});
            ASSERT_TRUE(line.isOpen()) << line.lastError();
            line.setFormat(c.format);
            EXPECT_EQ(line.problem(), told(c.problem));
            line.setFormat({9600, 8, pc::Parity::none, 1, false});
            EXPECT_EQ(line.problem(), told(c.problemAfter8N1));
            line.release();
            EXPECT_EQ(line.problem(), "");
        }
        ::close(pty.master);
    }
}

// Write system calls of this process so far (/proc/self/io).
long writeCalls()
{
    FILE* f = std::fopen("/proc/self/io", "r");
    if (f == nullptr)
        return -1;
    char key[32];
    long value = 0, found = -1;
    while (std::fscanf(f, "%31[^:]: %ld\n", key, &value) == 2)
        if (std::strcmp(key, "syscw") == 0)
            found = value;
    std::fclose(f);
    return found;
}

// A frame is one write(), and the turn to receiving (RTS off, DTR on) waits
// until its last character has left the wire: 18 characters at 9600 baud
// 8E2 take 22.5 ms, and a UART that does not tell its shift register's state
// gets two more character times.
TEST(HostLinePty, AFrameIsOneWriteAndTheTurnWaitsForItsLastCharacter)
{
    ScratchDir dir;
    const std::string path = dir.file("coder");
    Pty pty = openPty();
    ASSERT_GE(pty.master, 0);
    relink(pty.slave, path);
    const std::int64_t t0 = 1000000000;
    pc::HostLine line(path, t0);
    ASSERT_TRUE(line.isOpen()) << line.problem();
    line.setFormat({9600, 8, pc::Parity::even, 2, false});
    line.service(t0);
    line.setModemControl(false, true);  // RTS: sending
    const long before = writeCalls();
    for (std::uint8_t b = 0; b < 18; ++b) {
        ASSERT_TRUE(line.transmitterReady()) << int(b);
        line.transmit(b);
    }
    EXPECT_EQ(writeCalls(), before) << "gathered, not written one by one";
    line.setModemControl(true, false);  // the turn: the frame goes out first, in one write
    EXPECT_EQ(writeCalls(), before + 1);
    EXPECT_EQ(readMaster(pty.master, 18).size(), 18u);

    constexpr std::int64_t charNs = 1250000;
    EXPECT_TRUE(line.modemLinesPending());
    line.service(t0 + 20 * charNs - 1);
    EXPECT_TRUE(line.modemLinesPending()) << "RTS dropped with characters still on the wire";
    line.service(t0 + 20 * charNs);
    EXPECT_FALSE(line.modemLinesPending());

    // Listening for the 9 characters of an answer: none can be in before
    // 9 character times after the frame's end (and a quarter for the far
    // end's turn), so the loop sleeps on the clock until then, and only
    // then on the descriptor for what is still missing; never past the
    // driver's time-out. Later in the answer a character may be under way
    // when the wait begins: 4 more are waited for 3 character times.
    const pc::DriverWait answer{true, 9, t0, t0 + 200000000};
    pc::TIdleWaitInfo w = line.idleWait(answer);
    EXPECT_EQ(w.fd, -1);
    EXPECT_EQ(w.deadlineNs, t0 + 27 * charNs + charNs / 4);
    line.service(t0 + 27 * charNs + charNs / 4);
    w = line.idleWait(answer);
    EXPECT_GE(w.fd, 0);
    EXPECT_EQ(w.deadlineNs, answer.giveUpNs);
    const pc::DriverWait rest{true, 4, t0 + 27 * charNs, t0 + 300000000};
    w = line.idleWait(rest);
    EXPECT_EQ(w.fd, -1);
    EXPECT_EQ(w.deadlineNs, t0 + 30 * charNs);

    // Raising RTS again goes at once, and takes a waiting change with it.
    line.setModemControl(false, true);
    line.transmit(0x55);
    line.setModemControl(true, false);
    EXPECT_TRUE(line.modemLinesPending());
    line.setModemControl(false, true);
    EXPECT_FALSE(line.modemLinesPending());
    line.release();
    ::close(pty.master);
}

// On a pty the far end is a program that writes its answer when it has
// it. Once the look at the end of an answer's line time has found nothing,
// the next answers are waited for on the descriptor from the start: one
// wake-up when the answer is written. A far end that trickles, so that the
// wake-up brings fewer characters than the driver waits for twice running,
// is looked at the line-time way again; once is a pause in one answer.
TEST(HostLinePty, AnAnswerThatComesWholeAfterItsLineTimeIsWaitedForOnTheDescriptor)
{
    ScratchDir dir;
    const std::string path = dir.file("coder");
    Pty pty = openPty();
    ASSERT_GE(pty.master, 0);
    relink(pty.slave, path);
    constexpr std::int64_t second = 1000000000;
    constexpr std::int64_t charNs = 1250000;
    pc::HostLine line(path, second);
    ASSERT_TRUE(line.isOpen()) << line.problem();
    line.setFormat({9600, 8, pc::Parity::even, 2, false});

    // A poll frame at t, then the wait for the answer's first 9 characters.
    const auto cycle = [&](std::int64_t t) {
        line.service(t);
        line.setModemControl(false, true);
        for (std::uint8_t b = 0; b < 18; ++b)
            line.transmit(b);
        line.setModemControl(true, false);
        EXPECT_EQ(readMaster(pty.master, 18).size(), 18u);
        return line.idleWait({true, 9, t, t + 200000000});
    };
    // The far end writes; the loop finds the descriptor readable.
    const auto answer = [&](int fd, const char* bytes, std::int64_t at) {
        const auto n = static_cast<ssize_t>(std::strlen(bytes));
        ASSERT_EQ(::write(pty.master, bytes, static_cast<std::size_t>(n)), n);
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        line.readable();
        line.service(at);
        std::uint8_t data = 0, errors = 0;
        for (ssize_t i = 0; i < n; ++i)
            ASSERT_TRUE(line.receive(data, errors)) << i;
    };

    const std::int64_t t0 = 2 * second;
    pc::TIdleWaitInfo w = cycle(t0);
    EXPECT_EQ(w.fd, -1);
    EXPECT_EQ(w.deadlineNs, t0 + 27 * charNs + charNs / 4);
    line.service(w.deadlineNs);  // the look finds nothing: the answer is late
    w = line.idleWait({true, 9, t0, t0 + 200000000});
    ASSERT_GE(w.fd, 0);
    answer(w.fd, "ANSWER123", t0 + 40 * charNs);

    const std::int64_t t1 = 3 * second;
    w = cycle(t1);
    EXPECT_GE(w.fd, 0) << "the next answer: on the descriptor from the start";
    EXPECT_EQ(w.deadlineNs, t1 + 200000000);
    answer(w.fd, "A", t1 + 30 * charNs);  // 1 of the 9: a pause, or a trickle

    const std::int64_t t2 = 4 * second;
    w = cycle(t2);
    EXPECT_GE(w.fd, 0) << "one answer in pieces is no trickle yet";
    answer(w.fd, "ABC", t2 + 30 * charNs);  // and again: it trickles

    const std::int64_t t3 = 5 * second;
    w = cycle(t3);
    EXPECT_EQ(w.fd, -1) << "back to the look at the end of the line time";
    EXPECT_EQ(w.deadlineNs, t3 + 27 * charNs + charNs / 4);
    line.release();
    ::close(pty.master);
}

}  // namespace

// The UART's format as termios settings, and the read-back compare that
// finds what a device did not take.
#include "pc/termiosformat.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "ptytools.h"

namespace {

// A terminal's settings as a login left them: cooked, 7E2 with hardware
// flow control, at 38400 baud.
termios cookedTerminal()
{
    termios t{};
    t.c_iflag = ICRNL | IXON | IXANY | IGNPAR | ISTRIP | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS | HUPCL | CREAD;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

constexpr tcflag_t parityBits = PARENB | PARODD | CMSPAR;

struct FormatCase {
    const char* name;
    pc::LineFormat format;
    tcflag_t size;
    tcflag_t parity;  // of PARENB, PARODD, CMSPAR
    bool twoStopBits;
    speed_t speed;
};

const FormatCase formatCases[] = {
    {"the coder's 9600 8E2", {9600, 8, pc::Parity::even, 2, false}, CS8, PARENB, true, B9600},
    {"9600 8O2", {9600, 8, pc::Parity::odd, 2, false}, CS8, PARENB | PARODD, true, B9600},
    {"9600 8N1", {9600, 8, pc::Parity::none, 1, false}, CS8, 0, false, B9600},
    {"19200 7E1", {19200, 7, pc::Parity::even, 1, false}, CS7, PARENB, false, B19200},
    {"115200 7O1", {115200, 7, pc::Parity::odd, 1, false}, CS7, PARENB | PARODD, false, B115200},
    {"1200 6 bits, mark parity", {1200, 6, pc::Parity::mark, 1, false}, CS6, PARENB | CMSPAR | PARODD, false, B1200},
    {"300 5 bits, space parity, 1.5 stop bits", {300, 5, pc::Parity::space, 2, false}, CS5, PARENB | CMSPAR, true,
     B300},
    {"divisor 1047: 110 baud", {115200 / 1047, 8, pc::Parity::none, 2, false}, CS8, 0, true, B110},
    {"divisor 7 (16457 baud): the nearest, 19200", {115200 / 7, 8, pc::Parity::none, 1, false}, CS8, 0, false,
     B19200},
    {"divisor 0: the speed found", {0, 8, pc::Parity::even, 2, false}, CS8, PARENB, true, B38400},
};

TEST(TermiosFor, GivesTheFormatOnARawLine)
{
    for (const FormatCase& c : formatCases) {
        SCOPED_TRACE(c.name);
        const termios t = pc::termiosFor(cookedTerminal(), c.format);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & parityBits, c.parity);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        // Raw, local, no flow control, never waiting; errors marked in band.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL), 0u);
        EXPECT_EQ(t.c_iflag & (INPCK | PARMRK | IGNPAR | ISTRIP | IGNBRK | BRKINT), tcflag_t{INPCK | PARMRK});
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        EXPECT_TRUE(t.c_cflag & HUPCL) << "what the format does not decide is kept";
    }
}

using Edit = void (*)(termios&);

struct ReadBackCase {
    const char* name;
    pc::LineFormat asked;
    Edit deviceChanges;  // what the device made of the settings asked for
    bool pty;
    const char* notTaken;
};

const pc::LineFormat coder{9600, 8, pc::Parity::even, 2, false};
const pc::LineFormat sevenE1{9600, 7, pc::Parity::even, 1, false};
const pc::LineFormat eightN2{9600, 8, pc::Parity::none, 2, false};

const ReadBackCase readBackCases[] = {
    {"all taken", coder, [](termios&) {}, false, ""},
    {"an adapter without 2 stop bits", coder, [](termios& t) { t.c_cflag &= ~CSTOPB; }, false,
     "2 stop bits not taken"},
    {"an adapter without parity", coder, [](termios& t) { t.c_cflag &= ~(PARENB | PARODD); }, false,
     "even parity not taken"},
    {"odd parity for even", coder, [](termios& t) { t.c_cflag |= PARODD; }, false, "even parity not taken"},
    {"even parity for odd", {9600, 8, pc::Parity::odd, 2, false}, [](termios& t) { t.c_cflag &= ~PARODD; }, false,
     "odd parity not taken"},
    {"space parity for even", coder, [](termios& t) { t.c_cflag |= CMSPAR; }, false, "even parity not taken"},
    {"parity where none was asked for", eightN2, [](termios& t) { t.c_cflag |= PARENB; }, false,
     "no parity not taken"},
    {"8 data bits for 7", sevenE1, [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS8; }, false,
     "7 data bits not taken"},
    {"2 stop bits for 1", sevenE1, [](termios& t) { t.c_cflag |= CSTOPB; }, false, "1 stop bit not taken"},
    {"another speed", coder, [](termios& t) { cfsetospeed(&t, B4800); }, false, "9600 baud not taken"},
    {"several at once", coder, [](termios& t) { t.c_cflag &= ~(PARENB | CSTOPB); }, false,
     "even parity, 2 stop bits not taken"},
    // A pty keeps only CS8 without parity, and says yes: no problem. What it
    // does keep must be what was asked for.
    {"a pty's CS8 without parity", sevenE1, [](termios& t) { t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB)) | CS8; },
     true, ""},
    {"odd parity for even on a pty", coder, [](termios& t) { t.c_cflag = (t.c_cflag & ~PARENB) | PARODD; }, true,
     "even parity not taken"},
    {"a pty without 2 stop bits", coder, [](termios& t) { t.c_cflag &= ~(PARENB | CSTOPB); }, true,
     "2 stop bits not taken"},
    {"parity bits left over without parity", eightN2, [](termios& t) { t.c_cflag |= PARODD | CMSPAR; }, false, ""},
};

TEST(FormatNotTaken, NamesWhatTheDeviceDidNotTake)
{
    for (const ReadBackCase& c : readBackCases) {
        SCOPED_TRACE(c.name);
        const termios wanted = pc::termiosFor(cookedTerminal(), c.asked);
        termios got = wanted;
        c.deviceChanges(got);
        EXPECT_EQ(pc::formatNotTaken(wanted, got, c.pty), c.notTaken);
    }
}

TEST(IsPty, TellsAPtyFromOtherDevices)
{
    pctest::Pty pty = pctest::openPty();
    ASSERT_GE(pty.master, 0);
    const int slave = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    EXPECT_TRUE(pc::isPty(slave));
    EXPECT_TRUE(pc::isPty(pty.master));
    const int null = ::open("/dev/null", O_RDWR);
    EXPECT_FALSE(pc::isPty(null));  // a character device, not a terminal
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    EXPECT_FALSE(pc::isPty(pipe[0]));
    for (int fd : {slave, pty.master, null, pipe[0], pipe[1]})
        ::close(fd);
}

}  // namespace

// Which devices a host line takes, and when: a device missing or held by
// another program at start is taken as soon as it can be had, and a terminal
// that is somebody's is never taken, at start or when the path is tried
// again after a hang-up. The terminals are ptys made the controlling
// terminal of a session of their own (setsid + TIOCSCTTY) in a child process.
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "pc/hostline.h"
#include "pc/machine.h"
#include "pcfixture.h"
#include "ptytools.h"

namespace {

using namespace pctest;

constexpr std::int64_t second = pc::HostLine::reopenIntervalNs;

// Whether anything was written to the device (it shows on the master).
bool masterHasInput(int master)
{
    pollfd p{master, POLLIN, 0};
    return ::poll(&p, 1, 50) > 0 && (p.revents & POLLIN);
}

// A process in a session of its own whose controlling terminal is the pty:
// a shell in a terminal window, as far as the line can tell. It lives until
// the object goes.
class TerminalSession {
public:
    explicit TerminalSession(const std::string& slave)
    {
        int ready[2], stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            ::setsid();
            const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
            const char ok = fd >= 0 && ::ioctl(fd, TIOCSCTTY, 0) == 0 ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(stop[0], &c, 1);  // until the parent lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char ok = '0';
        started_ = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~TerminalSession()
    {
        if (stop_ >= 0)
            ::close(stop_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    bool started() const { return started_; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    bool started_ = false;
};

// Runs body in a child process set up by setup and returns what body
// returned (or why the child failed).
std::string inChild(const std::function<bool()>& setup, const std::function<std::string()>& body)
{
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        const std::string result = setup() ? body() : "set-up failed";
        (void)!::write(out[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        result.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

// ---- refused: somebody's terminal ----

enum class Holder {
    simulator,     // the pty's slave held open by another program, as q47sim does: a line
    otherSession,  // the controlling terminal of another session
    ownControlling,  // the program's own controlling terminal
    ownStdin,      // the program's standard input, though not its controlling terminal
};

struct RefusalCase {
    const char* name;
    Holder holder;
    bool byDevTty;        // the program names /dev/tty rather than the pty
    const char* refusal;  // what problem() says after "refused PATH: "; null: the line opens
};

const RefusalCase refusalCases[] = {
    {"the simulator's pty, nobody's terminal", Holder::simulator, false, nullptr},
    {"another session's controlling terminal", Holder::otherSession, false, "the terminal of another session"},
    {"our controlling terminal, by its name", Holder::ownControlling, false, "this program's own terminal"},
    {"our controlling terminal, as /dev/tty", Holder::ownControlling, true, "this program's own terminal"},
    {"the terminal on our standard input", Holder::ownStdin, false, "this program's own terminal"},
};

TEST(HostLineOpen, RefusesSomebodysTerminalWithoutTouchingIt)
{
    for (const RefusalCase& c : refusalCases) {
        SCOPED_TRACE(c.name);
        Pty pty = openPty();
        ASSERT_GE(pty.master, 0);
        const std::string before = settingsOf(pty.master);
        const std::string path = c.byDevTty ? "/dev/tty" : pty.slave;

        int simulatorSlave = -1;
        std::unique_ptr<TerminalSession> stranger;
        if (c.holder == Holder::simulator)
            simulatorSlave = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (c.holder == Holder::otherSession) {
            stranger = std::make_unique<TerminalSession>(pty.slave);
            ASSERT_TRUE(stranger->started());
        }

        // The program: in a session of its own, so that the test's own
        // terminal (if any) plays no part.
        const auto setup = [&] {
            if (::setsid() < 0)
                return false;
            if (c.holder == Holder::ownControlling) {
                const int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
                return fd >= 0 && ::ioctl(fd, TIOCSCTTY, 0) == 0;
            }
            if (c.holder == Holder::ownStdin) {
                const int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
                return fd >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
            }
            return true;
        };
        const auto body = [&] {
            pc::HostLine line(path);
            if (!line.isOpen())
                return line.problem();
            line.setFormat({9600, 8, pc::Parity::even, 2, false});
            line.transmit(0x55);
            // Master and slave share one termios; release() puts it back.
            return std::string(settingsOf(pty.master) != before ? "opened raw" : "opened as it was");
        };
        const std::string result = inChild(setup, body);

        if (c.refusal) {
            EXPECT_EQ(result, "refused " + path + ": " + c.refusal);
            EXPECT_EQ(settingsOf(pty.master), before) << "the terminal's settings were changed";
            EXPECT_FALSE(masterHasInput(pty.master)) << "something was sent to the terminal";
        } else {
            EXPECT_EQ(result, "opened raw");
            EXPECT_TRUE(masterHasInput(pty.master));
        }
        stranger.reset();
        if (simulatorSlave >= 0)
            ::close(simulatorSlave);
        ::close(pty.master);
    }
}

TEST(HostLineOpen, RefusesAStrangersTerminalThatThePathNamesAfterAHangUp)
{
    // The simulator's pty behind the link, then the simulator killed: its
    // pty number goes to a new terminal window, which the link now names.
    ScratchDir dir;
    const std::string path = dir.file("coder");
    Pty sim = openPty();
    ASSERT_GE(sim.master, 0);
    relink(sim.slave, path);
    std::int64_t now = 0;
    pc::HostLine line(path, now);
    ASSERT_TRUE(line.isOpen()) << line.problem();
    ::close(sim.master);
    line.readable();  // what the event loop's ppoll says of a hung-up descriptor
    line.service(now);
    ASSERT_FALSE(line.isOpen());

    Pty window = openPty();
    ASSERT_GE(window.master, 0);
    TerminalSession shell(window.slave);
    ASSERT_TRUE(shell.started());
    relink(window.slave, path);
    const std::string before = settingsOf(window.master);
    for (int attempt = 0; attempt < 3; ++attempt) {
        now += second;
        line.service(now);
        line.transmit(0x55);
        EXPECT_FALSE(line.isOpen());
    }
    EXPECT_EQ(line.problem(), "refused " + path + ": the terminal of another session");
    EXPECT_EQ(settingsOf(window.master), before);
    EXPECT_FALSE(masterHasInput(window.master));

    // A coder again behind the link: taken at the next attempt.
    Pty back = openPty();
    ASSERT_GE(back.master, 0);
    relink(back.slave, path);
    now += second;
    line.service(now);
    EXPECT_TRUE(line.isOpen()) << line.problem();
    EXPECT_EQ(line.problem(), "");
    line.release();
    ::close(back.master);
    ::close(window.master);
}

// ---- late: missing or busy at start ----

TEST(HostLineOpen, PortWhoseDeviceIsMissingAtStartIsTakenWhenItAppears)
{
    pc::resetMachine();
    pc::TestClock clock;
    ScratchDir dir;
    const std::string path = dir.file("coder");

    // The port is there from the start, its line silent, and says why.
    EXPECT_FALSE(pc::openDevice(1, path));
    EXPECT_EQ(pc::peekBios(0), com1);
    EXPECT_EQ(pc::deviceError(1), "open " + path + ": No such file or directory");
    EXPECT_EQ(pc::inportb(com1 + lsr) & 0x61, 0x60);  // nothing comes, nothing waits
    EXPECT_EQ(pc::idleWait().deadlineNs, clock.now() + second);  // the event loop wakes for the next attempt

    // The driver's format, set while the device is missing.
    pc::outportb(com1 + lcr, 0x80);
    pc::outportb(com1 + rbr, 12);
    pc::outportb(com1 + ier, 0);
    pc::outportb(com1 + lcr, 0x1F);

    // The device appears: taken at the next attempt, within a second.
    clock.advance(second / 2);
    Pty pty = openPty();
    ASSERT_GE(pty.master, 0);
    relink(pty.slave, path);
    auto* host = dynamic_cast<pc::HostLine*>(pc::attachedLine(1));
    ASSERT_NE(host, nullptr);
    pc::ticks();
    EXPECT_FALSE(host->isOpen());
    clock.advance(second / 2);
    pc::ticks();
    EXPECT_TRUE(host->isOpen()) << pc::deviceError(1);
    EXPECT_EQ(pc::deviceError(1), "");
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B9600);  // the UART's format
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & PARMRK);

    pc::resetMachine();
    ::close(pty.master);
}

struct BusyCase {
    const char* name;
    bool flock;    // another instance of ours: the advisory lock
    bool tiocexcl; // another program: the tty's exclusive mode
};

const BusyCase busyCases[] = {
    {"another instance (flock and TIOCEXCL)", true, true},
    {"another program (TIOCEXCL only)", false, true},
    {"another program (flock only)", true, false},
};

TEST(HostLineOpen, LineHeldByAnotherProgramIsTakenWhenItLetsGo)
{
    for (const BusyCase& c : busyCases) {
        SCOPED_TRACE(c.name);
        Pty pty = openPty();
        ASSERT_GE(pty.master, 0);
        const int other = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(other, 0);
        if (c.flock) {
            ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        }
        if (c.tiocexcl) {
            ASSERT_EQ(::ioctl(other, TIOCEXCL, nullptr), 0);
        }

        std::int64_t now = 5 * second;
        pc::HostLine line(pty.slave, now);
        EXPECT_FALSE(line.isOpen());
        EXPECT_EQ(line.problem(), "open " + pty.slave + ": in use by another program");
        EXPECT_EQ(line.idleWait({}).deadlineNs, now + second);

        // The other program ends; the next attempt takes the line.
        ::ioctl(other, TIOCNXCL, nullptr);
        ::close(other);
        now += second - 1;
        line.service(now);
        EXPECT_FALSE(line.isOpen());
        now += 1;
        line.service(now);
        EXPECT_TRUE(line.isOpen()) << line.problem();
        EXPECT_EQ(line.problem(), "");
        line.release();
        ::close(pty.master);
    }
}

}  // namespace

#include "pc/hostline.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/terminalowner.h"

namespace pc {

namespace {

struct Speed {
    std::uint32_t baud;
    speed_t code;
};

const Speed speeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},   {200, B200},
    {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400}, {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

// The standard speed closest to baud: 115200 / divisor is exact for the
// usual rates and close for the rest.
speed_t nearestSpeed(std::uint32_t baud)
{
    const Speed* best = &speeds[0];
    for (const Speed& s : speeds) {
        const auto d = [baud](std::uint32_t b) { return b > baud ? b - baud : baud - b; };
        if (d(s.baud) < d(best->baud))
            best = &s;
    }
    return best->code;
}

int ioctlRetry(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

int tcsetattrRetry(int fd, const termios& t)
{
    int r;
    do
        r = ::tcsetattr(fd, TCSANOW, &t);
    while (r < 0 && errno == EINTR);
    return r;
}

}  // namespace

HostLine::HostLine(std::string path, std::int64_t nowNs) : path_(std::move(path)), now_(nowNs)
{
    if (!tryOpen())
        nextReopen_ = now_ + reopenIntervalNs;
}

HostLine::~HostLine()
{
    release();
}

void HostLine::fail(const char* what)
{
    fail(what, std::strerror(errno));
}

void HostLine::fail(const char* what, const char* why)
{
    lastError_ = std::string(what) + " " + path_ + ": " + why;
}

bool HostLine::tryOpen()
{
    static const char inUse[] = "in use by another program";
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EBUSY)  // another program's TIOCEXCL
            fail("open", inUse);
        else
            fail("open");
        return false;
    }
    termios found{};
    if (::tcgetattr(fd, &found) != 0) {  // EIO: a device node without a UART behind it
        fail("tcgetattr");
        ::close(fd);
        return false;
    }
    // Before anything on the device changes, even its lock: somebody's
    // terminal is not a line to the coder.
    switch (terminalOwner(fd)) {
    case TerminalOwner::nobody: break;
    case TerminalOwner::thisProgram:
        fail("refused", "this program's own terminal");
        ::close(fd);
        return false;
    case TerminalOwner::otherSession:
        fail("refused", "the terminal of another session");
        ::close(fd);
        return false;
    }
    // The advisory lock also keeps out a second opener running as root,
    // whom TIOCEXCL does not stop; TIOCGEXCL tells root of another
    // program's TIOCEXCL.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            fail("open", inUse);
        else
            fail("flock");
        ::close(fd);
        return false;
    }
    int exclusive = 0;
    if (ioctlRetry(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
        fail("open", inUse);
        ::close(fd);
        return false;
    }
    if (ioctlRetry(fd, TIOCEXCL, nullptr) != 0) {
        fail("TIOCEXCL");
        ::close(fd);
        return false;
    }
    fd_ = fd;
    saved_ = found;
    marks_.reset();
    noModemLines_ = false;
    haveCounters_ = true;
    breakApplied_ = false;
    bool overrun = false;
    readCounters(overrun);  // a baseline: what happened before we came is not ours
    if (!applyFormat())
        return false;
    applyModemControl();
    return fd_ >= 0;
}

void HostLine::hangUp(const char* what)
{
    if (what)
        fail(what);
    if (fd_ >= 0)
        ::close(fd_);  // the descriptor is dead: its settings cannot be put back
    fd_ = -1;
    marks_.reset();
    pending_ = false;
    queueWaiting_ = writeStalled_ = queueStalled_ = false;
    nextReopen_ = now_ + reopenIntervalNs;
}

void HostLine::release()
{
    if (released_)
        return;
    released_ = true;
    if (fd_ < 0)
        return;
    // Let what is still queued go out before the speed changes back, but
    // never wait long for a device that has stopped.
    for (int i = 0; i < 50 && outputQueued() > 0; ++i) {
        const timespec pause{0, 2000000};
        ::nanosleep(&pause, nullptr);
    }
    if (tcsetattrRetry(fd_, saved_) != 0)
        fail("tcsetattr (restore)");
    ioctlRetry(fd_, TIOCNXCL, nullptr);
    ::close(fd_);
    fd_ = -1;
}

bool HostLine::applyFormat()
{
    if (fd_ < 0)
        return true;
    termios t = saved_;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CRTSCTS | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | ISTRIP | IGNBRK | BRKINT);
    t.c_iflag |= INPCK | PARMRK;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    switch (format_.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    switch (format_.parity) {
    case Parity::none: break;
    case Parity::odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::even: t.c_cflag |= PARENB; break;
    case Parity::mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::space: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (format_.stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (format_.baud != 0) {  // divisor 0 stops a UART's clock; keep the speed
        cfsetispeed(&t, nearestSpeed(format_.baud));
        cfsetospeed(&t, nearestSpeed(format_.baud));
    } else {
        termios cur{};
        if (::tcgetattr(fd_, &cur) == 0) {
            cfsetispeed(&t, cfgetispeed(&cur));
            cfsetospeed(&t, cfgetospeed(&cur));
        }
    }
    if (tcsetattrRetry(fd_, t) != 0) {
        if (errno == EIO) {
            hangUp("tcsetattr");
            return false;
        }
        fail("tcsetattr");
    }
    // A pty takes only CS8 without parity and says nothing: not an error.
    applyBreak();
    return true;
}

void HostLine::applyBreak()
{
    if (fd_ < 0 || format_.breakOn == breakApplied_)
        return;
    if (ioctlRetry(fd_, format_.breakOn ? TIOCSBRK : TIOCCBRK, nullptr) == 0 || errno == ENOTTY ||
        errno == EINVAL)
        breakApplied_ = format_.breakOn;
}

void HostLine::applyModemControl()
{
    if (fd_ < 0 || noModemLines_)
        return;
    int on = (dtr_ ? TIOCM_DTR : 0) | (rts_ ? TIOCM_RTS : 0);
    int off = (dtr_ ? 0 : TIOCM_DTR) | (rts_ ? 0 : TIOCM_RTS);
    if ((on && ioctlRetry(fd_, TIOCMBIS, &on) != 0) || (off && ioctlRetry(fd_, TIOCMBIC, &off) != 0)) {
        if (errno == ENOTTY || errno == EINVAL) {
            noModemLines_ = true;  // a pty: nothing to switch
        } else if (errno == EIO) {
            hangUp("TIOCMBIS/TIOCMBIC");
        } else {
            fail("TIOCMBIS/TIOCMBIC");
        }
    }
}

void HostLine::setFormat(const LineFormat& format)
{
    const bool onlyBreak = haveFormat_ && format.baud == format_.baud && format.dataBits == format_.dataBits &&
                           format.parity == format_.parity && format.stopBits == format_.stopBits;
    format_ = format;
    haveFormat_ = true;
    if (onlyBreak)
        applyBreak();
    else
        applyFormat();
}

void HostLine::setModemControl(bool dtr, bool rts)
{
    dtr_ = dtr;
    rts_ = rts;
    applyModemControl();
}

void HostLine::readCounters(bool& overrun)
{
    overrun = false;
    if (fd_ < 0 || !haveCounters_)
        return;
    serial_icounter_struct ic{};
    if (ioctlRetry(fd_, TIOCGICOUNT, &ic) != 0) {
        haveCounters_ = false;  // a pty has none; its line cannot overrun anyway
        return;
    }
    const int overruns = ic.overrun + ic.buf_overrun;
    overrun = overruns != lastOverruns_;
    // The in-band mark does not say which error it was; the counters do.
    if (ic.frame != lastFrame_ && ic.parity == lastParity_)
        marks_.setMarkError(lsrFraming);
    else
        marks_.setMarkError(lsrParity);
    lastOverruns_ = overruns;
    lastFrame_ = ic.frame;
    lastParity_ = ic.parity;
}

void HostLine::readInput()
{
    pollfd p{fd_, POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    if (r <= 0)
        return;
    // With VMIN = VTIME = 0 a read of nothing returns 0 as well, so a hang-up
    // is told by poll, not by read.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        fail("poll", "the device hung up");
        hangUp(nullptr);
        return;
    }
    if (!(p.revents & POLLIN))
        return;
    std::uint8_t buf[4096];
    while (rx_.size() < maxBuffered) {
        const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, maxBuffered - rx_.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno != EAGAIN)
                hangUp("read");
            return;
        }
        if (n == 0)
            return;
        bool overrun = false;
        readCounters(overrun);
        for (ssize_t i = 0; i < n; ++i) {
            marks_.feed(buf[i], [&](std::uint8_t data, std::uint8_t errors) {
                if (overrun) {  // characters were lost before this one
                    errors |= lsrOverrun;
                    overrun = false;
                }
                rx_.push_back({data, errors});
            });
        }
    }
}

void HostLine::service(std::int64_t nowNs)
{
    now_ = nowNs;
    if (released_)
        return;
    if (fd_ < 0) {
        if (now_ >= nextReopen_ && !tryOpen()) {
            if (fd_ >= 0)  // opened but could not be set up
                hangUp(nullptr);
            nextReopen_ = now_ + reopenIntervalNs;
        }
        return;
    }
    readInput();
}

bool HostLine::receive(std::uint8_t& data, std::uint8_t& errors)
{
    if (rx_.empty())
        return false;
    data = rx_.front().data;
    errors = rx_.front().errors;
    rx_.pop_front();
    return true;
}

int HostLine::outputQueued()
{
    if (fd_ < 0)
        return 0;
    int n = 0;
    if (ioctlRetry(fd_, TIOCOUTQ, &n) != 0)
        return 0;
    return n;
}

bool HostLine::writeByte(std::uint8_t byte, bool& refused)
{
    refused = false;
    for (;;) {
        const ssize_t n = ::write(fd_, &byte, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            refused = true;
            return false;
        }
        hangUp("write");
        return false;
    }
}

std::int64_t HostLine::charTimeNs() const
{
    const std::uint32_t baud = format_.baud ? format_.baud : 9600;
    const unsigned bits = 1u + format_.dataBits + (format_.parity != Parity::none ? 1u : 0u) + format_.stopBits;
    return static_cast<std::int64_t>(bits) * 1000000000 / baud;
}

std::int64_t HostLine::stallNs() const
{
    return std::max(minStallNs, 10 * charTimeNs());
}

bool HostLine::transmitterReady()
{
    if (fd_ < 0)
        return true;  // a silent line swallows what is sent
    if (pending_) {
        bool refused = false;
        if (writeByte(pendingByte_, refused)) {
            pending_ = false;
            writeStalled_ = false;
        } else if (fd_ < 0) {
            return true;
        } else if (now_ - waitSince_ >= stallNs()) {
            pending_ = false;  // the device has stopped: drop it and stop waiting
            writeStalled_ = true;
            ++dropped_;
            return true;
        } else {
            return false;
        }
    }
    if (outputQueued() <= 1) {
        queueWaiting_ = false;
        queueStalled_ = false;
        return true;
    }
    if (queueStalled_)
        return true;
    if (!queueWaiting_) {
        queueWaiting_ = true;
        waitSince_ = now_;
    }
    if (now_ - waitSince_ >= stallNs()) {
        queueWaiting_ = false;
        queueStalled_ = true;
        return true;
    }
    return false;
}

bool HostLine::transmitterEmpty()
{
    if (fd_ < 0)
        return true;
    return !pending_ && (queueStalled_ || outputQueued() == 0);
}

void HostLine::transmit(std::uint8_t byte)
{
    if (fd_ < 0)
        return;
    bool refused = false;
    if (writeByte(byte, refused)) {
        writeStalled_ = false;
        return;
    }
    if (!refused)
        return;  // hung up: the line is silent now
    if (writeStalled_) {
        ++dropped_;
        return;
    }
    pending_ = true;
    pendingByte_ = byte;
    waitSince_ = now_;
}

ModemStatus HostLine::modemStatus()
{
    if (fd_ < 0)
        return {};  // nothing connected
    if (noModemLines_)
        return {true, true, false, true};
    int bits = 0;
    if (ioctlRetry(fd_, TIOCMGET, &bits) != 0) {
        if (errno == ENOTTY || errno == EINVAL) {
            noModemLines_ = true;
            return {true, true, false, true};
        }
        if (errno == EIO)
            hangUp("TIOCMGET");
        return {};
    }
    return {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RI) != 0, (bits & TIOCM_CD) != 0};
}

TIdleWaitInfo HostLine::idleWait()
{
    TIdleWaitInfo w;
    if (released_)
        return w;
    if (fd_ < 0) {
        w.deadlineNs = nextReopen_;
        return w;
    }
    // Characters already read wait for the UART, not for the descriptor.
    if (rx_.empty())
        w.fd = fd_;
    if (pending_ || queueWaiting_) {
        // Look again after a character time, and at the latest when the
        // stall bound lets THRE come back.
        const std::int64_t step = std::max<std::int64_t>(charTimeNs(), 1000000);
        w.deadlineNs = std::min(now_ + step, waitSince_ + stallNs());
    }
    return w;
}

}  // namespace pc

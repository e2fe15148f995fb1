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
#include "pc/termiosformat.h"

namespace pc {

namespace {

int ioctlRetry(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

int tcgetattrRetry(int fd, termios& t)
{
    int r;
    do
        r = ::tcgetattr(fd, &t);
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

const TermiosCalls systemTermios{tcgetattrRetry, tcsetattrRetry};

HostLine::HostLine(std::string path, std::int64_t nowNs, const TermiosCalls& calls)
    : path_(std::move(path)), termios_(calls), now_(nowNs)
{
    if (!tryOpen())
        nextReopen_ = now_ + reopenIntervalNs;
    noteDue();
}

HostLine::~HostLine()
{
    release();
}

std::string HostLine::problem() const
{
    if (released_)
        return {};
    return fd_ >= 0 ? formatProblem_ : lastError_;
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
    if (termios_.get(fd, found) != 0) {  // EIO: a device node without a UART behind it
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
    pty_ = isPty(fd);
    formatProblem_.clear();
    marks_.reset();
    noModemLines_ = false;
    noLsrInfo_ = false;
    modemPending_ = false;
    answeredSinceWrite_ = false;
    watchAnswers_ = false;
    piecemealAnswers_ = 0;
    haveCounters_ = true;
    breakApplied_ = false;
    bool overrun = false;
    ErrorCounts moved;
    readCounters(overrun, moved);  // a baseline: what happened before we came is not ours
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
    out_.clear();
    refusedSince_ = -1;
    writeStalled_ = false;
    txDoneAt_ = 0;
    modemPending_ = false;
    readable_ = false;
    lookAt_ = -1;
    lookForAnswer_ = false;
    answerWaitChars_ = 0;
    nextReopen_ = now_ + reopenIntervalNs;
}

void HostLine::release()
{
    if (released_)
        return;
    if (fd_ >= 0)
        flushOutput();
    released_ = true;
    setServiceDue(serviceNever);
    if (fd_ < 0)
        return;
    // Let what is still queued go out before the speed changes back, but
    // never wait long for a device that has stopped.
    for (int i = 0; i < 50 && outputQueued() > 0; ++i) {
        const timespec pause{0, 2000000};
        ::nanosleep(&pause, nullptr);
    }
    if (termios_.set(fd_, saved_) != 0)
        fail("tcsetattr (restore)");
    ioctlRetry(fd_, TIOCNXCL, nullptr);
    ::close(fd_);
    fd_ = -1;
    noteDue();
}

bool HostLine::applyFormat()
{
    if (fd_ < 0)
        return true;
    // Laid on what the device has now: its speed stays while the divisor is 0.
    termios now{};
    if (termios_.get(fd_, now) != 0) {
        if (errno == EIO) {
            hangUp("tcgetattr");
            return false;
        }
        now = saved_;
    }
    const termios wanted = termiosFor(now, format_);
    if (termios_.set(fd_, wanted) != 0) {
        if (errno == EIO) {
            hangUp("tcsetattr");
            return false;
        }
        // Not the last word: glibc says EINVAL when the device dropped
        // PARENB, even where the kernel took all the rest (a pty asked for
        // parity when nothing else changes). What the device has decides.
        fail("tcsetattr");
    }
    if (!checkFormatTaken(wanted))
        return false;
    applyBreak();
    return true;
}

// tcsetattr says yes when the device took any of it, and may say no when
// it took all that it can: what it took is read back.
bool HostLine::checkFormatTaken(const termios& wanted)
{
    termios got{};
    if (termios_.get(fd_, got) != 0) {
        if (errno == EIO) {
            hangUp("tcgetattr");
            return false;
        }
        fail("tcgetattr");
        formatProblem_ = lastError_;
        return true;
    }
    const std::string missing = formatNotTaken(wanted, got, pty_);
    if (missing.empty()) {
        formatProblem_.clear();
    } else {
        fail("tcsetattr", missing.c_str());
        formatProblem_ = lastError_;
    }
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
    const std::uint32_t baud = format_.baud ? format_.baud : 9600;
    const unsigned bits = 1u + format_.dataBits + (format_.parity != Parity::none ? 1u : 0u) + format_.stopBits;
    charNs_ = static_cast<std::int64_t>(bits) * 1000000000 / baud;
    if (onlyBreak)
        applyBreak();
    else
        applyFormat();
    noteDue();
}

void HostLine::setModemControl(bool dtr, bool rts)
{
    const bool rtsDrops = rts_ && !rts;
    dtr_ = dtr;
    rts_ = rts;
    flushOutput();
    if (fd_ < 0) {
        noteDue();
        return;
    }
    // Turning to receive: the far end hears RTS drop only once the frame's
    // last character has left the wire (a UART would drop it at once, with
    // a character or two still shifting out). Any other change goes at once,
    // and takes a waiting one with it.
    if (rtsDrops && !transmitterDrained()) {
        modemPending_ = true;
        modemCheckAt_ = std::max(now_, txDoneAt_);
        modemGiveUpAt_ = modemCheckAt_ + stallNs();
        noteDue();
        return;
    }
    modemPending_ = false;
    applyModemControl();
    noteDue();
}

bool HostLine::transmitterDrained()
{
    if (fd_ < 0)
        return true;
    if (!out_.empty() || now_ < txDoneAt_)
        return false;
    // A line without modem lines (a pty) has nothing to hold back: its
    // timing is only kept, without asking the device.
    if (!noModemLines_ && outputQueued() > 0)
        return false;
    if (!noLsrInfo_ && !noModemLines_) {
        unsigned int lsr = 0;
        if (ioctlRetry(fd_, TIOCSERGETLSR, &lsr) == 0)
            return (lsr & TIOCSER_TEMT) != 0;
        if (errno != ENOTTY && errno != EINVAL)
            return true;  // cannot tell: do not hold the lines back for it
        noLsrInfo_ = true;
    }
    // Not told (a pty, many USB adapters): allow for a character in the
    // UART's holding register and one in its shift register.
    return now_ >= txDoneAt_ + 2 * charTimeNs();
}

void HostLine::checkModemLines()
{
    if (!modemPending_ || now_ < modemCheckAt_)
        return;
    if (transmitterDrained() || now_ >= modemGiveUpAt_) {
        modemPending_ = false;
        applyModemControl();
        return;
    }
    // Where the device does not tell, the estimate says when; else ask
    // again a character later.
    const std::int64_t estimated = txDoneAt_ + 2 * charTimeNs();
    modemCheckAt_ = (noLsrInfo_ || noModemLines_) && now_ < estimated ? estimated : now_ + charTimeNs();
    modemCheckAt_ = std::min(modemCheckAt_, modemGiveUpAt_);
}

void HostLine::readCounters(bool& overrun, ErrorCounts& moved)
{
    overrun = false;
    moved = {};
    if (fd_ < 0 || !haveCounters_)
        return;
    serial_icounter_struct ic{};
    if (ioctlRetry(fd_, TIOCGICOUNT, &ic) != 0) {
        haveCounters_ = false;  // a pty has none; its line cannot overrun anyway
        return;
    }
    const int overruns = ic.overrun + ic.buf_overrun;
    overrun = overruns != lastOverruns_;
    moved = {true, ic.parity - lastParity_, ic.frame - lastFrame_, ic.brk - lastBreaks_};
    lastOverruns_ = overruns;
    lastFrame_ = ic.frame;
    lastParity_ = ic.parity;
    lastBreaks_ = ic.brk;
}

void HostLine::readInput(bool told)
{
    // Most looks find characters: then the read alone is enough. A read
    // that finds nothing cannot tell silence from a hang-up (with VMIN =
    // VTIME = 0 both read as nothing, or as an error). At a look of our own
    // nothing more is asked: the loop waits on the descriptor next, and a
    // hung-up one reads as readable at once. Where the descriptor said so
    // and nothing came, poll tells.
    if (readAvailable(false) || !told)
        return;
    pollfd p{fd_, POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    if (r <= 0)
        return;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        fail("poll", "the device hung up");
        hangUp(nullptr);
        return;
    }
    if (p.revents & POLLIN)
        readAvailable(true);
}

bool HostLine::readAvailable(bool errorHangsUp)
{
    bool took = false;
    std::uint8_t buf[4096];
    while (rx_.size() < maxBuffered) {
        const std::size_t want = std::min(sizeof buf, maxBuffered - rx_.size());
        const ssize_t n = ::read(fd_, buf, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errorHangsUp && errno != EAGAIN)
                hangUp("read");
            return took;
        }
        if (n == 0)
            return took;
        took = true;
        answeredSinceWrite_ = true;
        bool overrun = false;
        ErrorCounts moved;
        readCounters(overrun, moved);
        for (ssize_t i = 0; i < n; ++i) {
            marks_.feed(buf[i], moved, [&](std::uint8_t data, std::uint8_t errors) {
                if (overrun) {  // characters were lost before this one
                    errors |= lsrOverrun;
                    overrun = false;
                }
                rx_.push_back({data, errors});
            });
        }
        if (static_cast<std::size_t>(n) < want)
            return took;  // all that the device had
    }
    return took;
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
        noteDue();
        return;
    }
    checkModemLines();
    if (readable_ || (lookAt_ >= 0 && now_ >= lookAt_)) {
        const bool told = readable_;
        const bool forAnswer = told ? answerWaitChars_ > 0 : lookForAnswer_;
        const unsigned wanted = answerWaitChars_;
        readable_ = false;
        lookAt_ = -1;
        lookForAnswer_ = false;
        answerWaitChars_ = 0;
        const std::size_t before = rx_.size();
        readInput(told);
        const std::size_t got = rx_.size() - before;
        // A pty's far end that answers later than the line time, in one
        // piece, is waited for on the descriptor; one that trickles, at
        // the end of the line time. One answer that begins with a pause
        // (a far end that thinks first) is no trickle yet.
        if (pty_ && forAnswer && !told && got == 0) {
            watchAnswers_ = true;
            piecemealAnswers_ = 0;
        } else if (pty_ && forAnswer && told) {
            piecemealAnswers_ = got < wanted ? piecemealAnswers_ + 1 : 0;
            if (piecemealAnswers_ >= piecemealLimit)
                watchAnswers_ = false;
        }
    }
    noteDue();
}

void HostLine::noteDue()
{
    if (released_) {
        setServiceDue(serviceNever);
    } else if (fd_ < 0) {
        setServiceDue(nextReopen_);
    } else if (readable_) {
        setServiceDue(serviceAlways);
    } else {
        std::int64_t due = lookAt_ >= 0 ? lookAt_ : serviceNever;
        if (modemPending_)
            due = std::min(due, modemCheckAt_);
        setServiceDue(due);
    }
}

void HostLine::look()
{
    if (released_ || fd_ < 0)
        return;
    readable_ = false;
    lookAt_ = -1;
    lookForAnswer_ = false;
    answerWaitChars_ = 0;
    readInput(false);
    noteDue();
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

std::int64_t HostLine::charTimeNs() const
{
    return charNs_;
}

std::int64_t HostLine::stallNs() const
{
    return std::max(minStallNs, 10 * charTimeNs());
}

std::size_t HostLine::charactersOnWire() const
{
    if (now_ >= txDoneAt_)
        return 0;
    const std::int64_t c = charTimeNs();
    return static_cast<std::size_t>((txDoneAt_ - now_ + c - 1) / c);
}

bool HostLine::transmitterReady()
{
    if (fd_ < 0 || writeStalled_)
        return true;  // a silent line, or a device that refuses everything: what is sent is dropped
    if (!out_.empty() && refusedSince_ >= 0 && now_ - refusedSince_ >= stallNs()) {
        // The device has stopped taking output: drop it and stop waiting.
        dropped_ += static_cast<unsigned>(out_.size());
        out_.clear();
        refusedSince_ = -1;
        writeStalled_ = true;
        return true;
    }
    return out_.size() + charactersOnWire() < txQueueDepth;
}

bool HostLine::transmitterEmpty()
{
    return fd_ < 0 || writeStalled_ || (out_.empty() && now_ >= txDoneAt_);
}

std::size_t HostLine::transmitterRoom()
{
    if (!transmitterReady())
        return 0;
    if (fd_ < 0 || writeStalled_)
        return txQueueDepth;  // whatever comes is dropped
    return txQueueDepth - out_.size() - charactersOnWire();
}

void HostLine::transmitRun(const std::uint8_t* bytes, std::size_t count)
{
    if (fd_ < 0)
        return;
    if (writeStalled_) {
        // Keep trying the device with each run, so that one that takes
        // output again is noticed.
        out_.insert(out_.end(), bytes, bytes + count);
        flushOutput();
        if (writeStalled_ && !out_.empty()) {
            dropped_ += static_cast<unsigned>(out_.size());
            out_.clear();
        }
        noteDue();
        return;
    }
    out_.insert(out_.end(), bytes, bytes + count);
    if (out_.size() >= txQueueDepth) {
        flushOutput();
        noteDue();  // a write that fails hangs the line up
    }
}

void HostLine::flushOutput()
{
    if (fd_ < 0 || out_.empty())
        return;
    // A device that does not drain at the line's rate (a stalled adapter, a
    // pty nobody reads) is given no more: its queue would only grow, and
    // old frames would go out once it moves again. It counts as refusing.
    if (!answeredSinceWrite_ && outputQueued() > static_cast<int>(charactersOnWire() + txQueueDepth)) {
        if (refusedSince_ < 0)
            refusedSince_ = now_;
        return;
    }
    std::size_t done = 0;
    while (fd_ >= 0 && done < out_.size()) {
        const ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
        if (n > 0) {
            // The kernel sends them at the line's rate, after what it still has.
            txDoneAt_ = std::max(now_, txDoneAt_) + static_cast<std::int64_t>(n) * charTimeNs();
            done += static_cast<std::size_t>(n);
            writeStalled_ = false;
            refusedSince_ = -1;
            answeredSinceWrite_ = false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (refusedSince_ < 0)
                refusedSince_ = now_;
            break;
        }
        hangUp("write");
        return;
    }
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(done));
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
        if (errno == EIO) {
            hangUp("TIOCMGET");
            noteDue();
        }
        return {};
    }
    return {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RI) != 0, (bits & TIOCM_CD) != 0};
}

TIdleWaitInfo HostLine::idleWait(const DriverWait& driver)
{
    TIdleWaitInfo w;
    if (released_)
        return w;
    if (fd_ < 0) {
        // Nothing can come before the device is there again: no reason to
        // wake before the next attempt, not even for the driver's time-out,
        // which is certain.
        w.deadlineNs = nextReopen_;
        return w;
    }
    flushOutput();
    if (fd_ < 0) {  // the write hung the line up
        noteDue();
        w.deadlineNs = nextReopen_;
        return w;
    }
    const auto sooner = [&w](std::int64_t d) {
        if (d >= 0 && (w.deadlineNs < 0 || d < w.deadlineNs))
            w.deadlineNs = d;
    };
    lookAt_ = -1;
    lookForAnswer_ = false;
    answerWaitChars_ = 0;
    if (driver.listening && rx_.empty()) {
        // k characters cannot all be in before our own output is off the
        // wire and k character times have passed after it; later in an
        // answer, one of them may be on its way already when the wait
        // began, so k - 1. Sleep until then, and from then on the
        // descriptor for what is still missing. After our own frame a
        // quarter character more: the far end turns the line round, and a
        // device hands on what it received a little later (a UART's FIFO, a
        // USB adapter's latency, a simulator's own wake-up), so that the
        // first look usually finds the whole answer in.
        const std::int64_t k = std::max<std::int64_t>(driver.characters, 1);
        const bool answer = txDoneAt_ > driver.sinceNs;
        const std::int64_t watchFrom = answer ? txDoneAt_ + k * charTimeNs() + charTimeNs() / 4
                                              : driver.sinceNs + (k - 1) * charTimeNs();
        if (watchFrom > now_ && !(answer && watchAnswers_)) {
            lookAt_ = watchFrom;
            lookForAnswer_ = answer;
            sooner(watchFrom);
        } else {
            w.fd = fd_;
            if (answer)
                answerWaitChars_ = static_cast<unsigned>(k);
        }
        sooner(driver.giveUpNs);
    } else if (!driver.listening && !out_.empty()) {
        // The device refused what we have: try again a character later, and
        // at the latest when the stall bound lets THRE come back.
        sooner(std::min(now_ + std::max<std::int64_t>(charTimeNs(), 1000000), refusedSince_ + stallNs()));
    } else if (!driver.listening && !transmitterReady()) {
        // A full queue: wake when half of it has gone out.
        sooner(txDoneAt_ - static_cast<std::int64_t>(txQueueDepth / 2) * charTimeNs());
    }
    if (modemPending_ && !noModemLines_)
        sooner(modemCheckAt_);
    noteDue();
    return w;
}

}  // namespace pc

// HostLine: a UART's line on a host serial device through termios.
//
// The device is opened non-blocking and exclusively (TIOCEXCL and an advisory
// flock: a second program on the same device does not get it), put in raw
// mode with CLOCAL, no flow control and VMIN = VTIME = 0, and given the
// UART's format (termiosformat.h): divisor -> speed (the nearest standard
// one), LCR -> size, parity, stop bits, break; MCR -> DTR and RTS. After each
// tcsetattr the settings are read back, since a device takes what it can and
// still says yes: a format it did not take is the line's problem() while the
// device is open. Errors come in band as PARMRK marks, told apart by
// TIOCGICOUNT (parmrkreader.h); overruns come from TIOCGICOUNT. CTS, DSR, RI
// and DCD come from TIOCMGET. A pty has no modem lines and no parity: the
// ENOTTY it answers is ignored, its modem inputs read as asserted, and the
// CS8 without parity that it keeps is no problem.
//
// Sending: the UART's transmitter is a queue of txQueueDepth characters that
// drains at the line's rate (THRE while it has room, TEMT once the last
// character is on its way out): a run of characters is gathered and goes to
// the device in one write() when the event loop is about to sleep, when the
// modem lines change, or when the queue is full; the kernel then paces them
// at the baud rate. Before a write the device's output queue (TIOCOUTQ) is
// asked whether it drains, unless the far end has answered since the last
// write (it heard that one whole). Modem-line changes wait until the transmitter is empty:
// until the output queue (TIOCOUTQ) and the UART's own shift register
// (TIOCSERGETLSR, where the driver tells it; else two more character times)
// have emptied, at most stallNs past the line-rate estimate, so RTS never
// drops on a frame's last characters. A device that stops taking output (a
// stalled adapter, a pty nobody reads) does not hang the sender: after a
// bounded time what it refuses is dropped, so the exchange ends in the reply
// time-out.
//
// Receiving: the device is read only when there is reason to: the event
// loop found its descriptor readable, the instant named by idleWait() has
// come, or the driver decides a time-out (look()). While the driver waits
// for k characters, none can be complete before the end of our own output
// plus k character times, so the loop is not given the descriptor until
// then (k - 1 character times from the start of a later wait, when one may
// be under way), and after that wakes on what is still missing. A look of
// our own that finds nothing asks nothing more: the loop then waits on the
// descriptor, which also tells a hang-up (poll tells it apart from silence
// when the descriptor said readable and the read found nothing). On a pty
// the far end is a program that writes its answer when it has it: once the
// look at the end of an answer's line time has found nothing, the
// beginning of the next answers is waited for on the descriptor, one
// wake-up, until such wake-ups bring fewer characters than the driver waits
// for twice running (a far end that trickles). Between the instants it names for
// its service() (serviceDue: the look, the next reopen attempt, a held
// modem-line change) the machine leaves the line alone.
//
// A device that cannot be had is a silent line, and its path is tried again
// about once a second until it can: missing at start (the adapter not yet
// plugged in, the simulator not yet started), held by another program, or
// hung up or vanished later (USB adapter pulled, pty master closed: the
// descriptor is closed). When it opens it gets the current format and modem
// lines.
//
// A terminal that is somebody's (our own, or another session's controlling
// terminal; see terminalowner.h) is refused at every attempt before any of
// its settings is touched: a path that named the simulator's pty can name a
// stranger's terminal window once the simulator is gone.
//
// Ownership and failure: the object owns its descriptor. Nothing throws and
// nothing blocks; a failed call is kept as "what failed PATH: why" in
// lastError() ("open /dev/ttyUSB0: No such file or directory", "open
// /dev/ttyUSB0: in use by another program", "refused /dev/pts/3: the
// terminal of another session", "tcsetattr /dev/ttyUSB0: 2 stop bits not
// taken"). problem() gives the one that keeps the line from carrying the
// UART's characters: while the line is silent, why; while the device is
// open, the part of the format it did not take. release() (also run by the
// destructor) puts back the termios settings that the device had when it
// was opened, and stops reopening.
#pragma once
#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/linebackend.h"
#include "pc/parmrkreader.h"

namespace pc {

// The calls that read and set a device's termios settings, as tcgetattr and
// tcsetattr (retried on EINTR): 0, or -1 with errno. Tests put a device of
// their own behind them, one that drops what a USB adapter cannot do.
struct TermiosCalls {
    int (*get)(int fd, termios& settings);
    int (*set)(int fd, const termios& settings);
};
extern const TermiosCalls systemTermios;

class HostLine : public LineBackend {
public:
    static constexpr std::int64_t reopenIntervalNs = 1000000000;
    static constexpr std::int64_t minStallNs = 100000000;  // THRE held back at most this (or 10 character times)
    static constexpr std::size_t maxBuffered = 65536;      // beyond this the kernel's buffer holds the rest
    static constexpr std::size_t txQueueDepth = 32;        // a poll frame (18) is one write

    // Tries path at once (isOpen() tells whether that worked) and, while it
    // cannot be had, again every reopenIntervalNs from service().
    explicit HostLine(std::string path, std::int64_t nowNs = 0, const TermiosCalls& calls = systemTermios);
    ~HostLine() override;
    HostLine(const HostLine&) = delete;
    HostLine& operator=(const HostLine&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& lastError() const { return lastError_; }
    // Why the line does not carry the UART's characters as set: lastError()
    // while the device is not open; while it is, the format it did not take
    // (or "" when it took all of it); "" after release().
    std::string problem() const override;
    unsigned droppedTransmits() const { return dropped_; }
    // A modem-line change waits for the transmitter to be empty.
    bool modemLinesPending() const { return modemPending_; }
    void release();

    // LineBackend
    void service(std::int64_t nowNs) override;
    void setFormat(const LineFormat& format) override;
    void setModemControl(bool dtr, bool rts) override;
    bool receive(std::uint8_t& data, std::uint8_t& errors) override;
    bool transmitterReady() override;
    bool transmitterEmpty() override;
    std::size_t transmitterRoom() override;
    void transmit(std::uint8_t byte) override { transmitRun(&byte, 1); }
    void transmitRun(const std::uint8_t* bytes, std::size_t count) override;
    ModemStatus modemStatus() override;
    TIdleWaitInfo idleWait(const DriverWait& driver) override;
    void readable() override
    {
        readable_ = true;
        setServiceDue(serviceAlways);
    }
    void look() override;

private:
    struct RxChar {
        std::uint8_t data;
        std::uint8_t errors;
    };

    bool tryOpen();
    void hangUp(const char* what);
    void fail(const char* what);
    void fail(const char* what, const char* why);
    bool applyFormat();
    bool checkFormatTaken(const termios& wanted);
    void applyModemControl();
    void applyBreak();
    // Reads what the device has. told: the loop found the descriptor
    // readable, so a read that finds nothing may be a hang-up.
    void readInput(bool told);
    // setServiceDue() from what service() waits for.
    void noteDue();
    // Reads what the device has into rx_; whether it took anything. A
    // failed read hangs the line up only when errorHangsUp.
    bool readAvailable(bool errorHangsUp);
    // What the error counters moved by since the last reading.
    void readCounters(bool& overrun, ErrorCounts& moved);
    int outputQueued();
    bool transmitterDrained();
    void flushOutput();
    void checkModemLines();
    std::size_t charactersOnWire() const;
    std::int64_t charTimeNs() const;
    std::int64_t stallNs() const;

    std::string path_;
    std::string lastError_;
    std::string formatProblem_;  // what the open device did not take of the format
    TermiosCalls termios_;
    int fd_ = -1;
    bool pty_ = false;
    bool released_ = false;
    termios saved_{};
    std::int64_t now_ = 0;
    std::int64_t nextReopen_ = 0;

    LineFormat format_{9600, 8, Parity::none, 1, false};
    std::int64_t charNs_ = 10 * 1000000000LL / 9600;  // one character of format_ on the wire
    bool haveFormat_ = false;
    bool breakApplied_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    bool noModemLines_ = false;
    bool haveCounters_ = true;
    int lastOverruns_ = 0;
    int lastFrame_ = 0;
    int lastParity_ = 0;
    int lastBreaks_ = 0;

    ParmrkReader marks_;
    std::deque<RxChar> rx_;

    std::vector<std::uint8_t> out_;  // characters gathered for the next write()
    std::int64_t refusedSince_ = -1;  // the device has refused out_ since then
    bool writeStalled_ = false;  // the device refuses output: drop at once until it takes some
    std::int64_t txDoneAt_ = 0;  // the last character written is off the wire by then, at the line's rate
    bool answeredSinceWrite_ = false;  // characters came after the last write: it has drained
    unsigned dropped_ = 0;

    bool modemPending_ = false;  // a modem-line change waits for the transmitter to empty
    std::int64_t modemCheckAt_ = 0;
    std::int64_t modemGiveUpAt_ = 0;
    bool noLsrInfo_ = false;     // TIOCSERGETLSR is not there: the shift register is estimated

    bool readable_ = false;      // the loop found the descriptor readable
    std::int64_t lookAt_ = -1;   // read the device once the clock gets here
    bool lookForAnswer_ = false;    // that look is at the end of an answer's line time
    unsigned answerWaitChars_ = 0;  // the loop watches the descriptor for an answer of this many characters
    bool watchAnswers_ = false;     // a pty: answers are waited for on the descriptor from the start
    static constexpr unsigned piecemealLimit = 2;
    unsigned piecemealAnswers_ = 0;  // answers in a row whose wake-up brought fewer than waited for
};

}  // namespace pc

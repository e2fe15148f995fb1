// HostLine: a UART's line on a host serial device through termios.
//
// The device is opened non-blocking and exclusively (TIOCEXCL and an advisory
// flock: a second program on the same device does not get it), put in raw
// mode with CLOCAL, no flow control and VMIN = VTIME = 0, and given the
// UART's format: divisor -> speed (the nearest standard one), LCR -> size,
// parity, stop bits, break; MCR -> DTR and RTS. Errors come in band as PARMRK
// marks (LSR parity/framing/break bits); overruns from TIOCGICOUNT. CTS, DSR,
// RI and DCD come from TIOCMGET. A pty has no modem lines and no parity: the
// ENOTTY it answers is ignored, and its modem inputs read as asserted.
//
// THRE follows the device's output queue (at most one character queued), so
// at most about two characters are still in flight when the driver turns the
// line, as with a 16450. A device that stops taking output (a stalled
// adapter, a pty nobody reads) does not hang the sender: after a bounded time
// THRE comes back and what it refuses is dropped, so the exchange ends in the
// reply time-out.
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
// terminal of another session"), and problem() gives it while the line is
// silent. release() (also run by the destructor) puts back the termios
// settings that the device had when it was opened, and stops reopening.
#pragma once
#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>

#include "pc/linebackend.h"
#include "pc/parmrkreader.h"

namespace pc {

class HostLine : public LineBackend {
public:
    static constexpr std::int64_t reopenIntervalNs = 1000000000;
    static constexpr std::int64_t minStallNs = 100000000;  // THRE held back at most this (or 10 character times)
    static constexpr std::size_t maxBuffered = 65536;      // beyond this the kernel's buffer holds the rest

    // Tries path at once (isOpen() tells whether that worked) and, while it
    // cannot be had, again every reopenIntervalNs from service().
    explicit HostLine(std::string path, std::int64_t nowNs = 0);
    ~HostLine() override;
    HostLine(const HostLine&) = delete;
    HostLine& operator=(const HostLine&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& lastError() const { return lastError_; }
    // Why the line is silent now: lastError() while the device is not open,
    // "" while it is and after release().
    std::string problem() const { return fd_ >= 0 || released_ ? std::string() : lastError_; }
    unsigned droppedTransmits() const { return dropped_; }
    void release();

    // LineBackend
    void service(std::int64_t nowNs) override;
    void setFormat(const LineFormat& format) override;
    void setModemControl(bool dtr, bool rts) override;
    bool receive(std::uint8_t& data, std::uint8_t& errors) override;
    bool transmitterReady() override;
    bool transmitterEmpty() override;
    void transmit(std::uint8_t byte) override;
    ModemStatus modemStatus() override;
    TIdleWaitInfo idleWait() override;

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
    void applyModemControl();
    void applyBreak();
    void readInput();
    void readCounters(bool& overrun);
    int outputQueued();
    bool writeByte(std::uint8_t byte, bool& refused);
    std::int64_t charTimeNs() const;
    std::int64_t stallNs() const;

    std::string path_;
    std::string lastError_;
    int fd_ = -1;
    bool released_ = false;
    termios saved_{};
    std::int64_t now_ = 0;
    std::int64_t nextReopen_ = 0;

    LineFormat format_{9600, 8, Parity::none, 1, false};
    bool haveFormat_ = false;
    bool breakApplied_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    bool noModemLines_ = false;
    bool haveCounters_ = true;
    int lastOverruns_ = 0;
    int lastFrame_ = 0;
    int lastParity_ = 0;

    ParmrkReader marks_;
    std::deque<RxChar> rx_;

    bool pending_ = false;  // a character the device refused, tried again until the bound
    std::uint8_t pendingByte_ = 0;
    bool queueWaiting_ = false;  // THRE held back because the output queue is full
    std::int64_t waitSince_ = 0;
    bool writeStalled_ = false;  // the device refuses output: drop at once until it takes some
    bool queueStalled_ = false;  // the output queue does not drain: THRE regardless until it does
    unsigned dropped_ = 0;
};

}  // namespace pc

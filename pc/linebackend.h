// LineBackend: what sits on the far side of a UART model's pins.
//
// A UART (Uart8250) turns register accesses into calls of these hooks; a
// backend turns them into a host serial device (HostLine), a script of
// arrivals for tests (ScriptedLine) or an in-process peer such as the
// simulated coder. Each hook says what it returns and how it fails; none may
// block, because they run inside calls into pc/.
//
// Ownership: a backend is attached to a UART by pointer and must outlive the
// attachment (pc::attachLine with null detaches it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace pc {

namespace detail {
// The earliest serviceDue() a line may have: lowered by every line at once
// (setServiceDue), raised again by the machine once it has looked at the
// lines. Constant-initialised, so valid during static initialisation.
inline std::int64_t earliestServiceDue = std::numeric_limits<std::int64_t>::min();
}  // namespace detail

// What the UI's event loop may sleep on: a descriptor that becomes readable
// when the line has something (-1: none) and the next instant, in pc's clock
// (CLOCK_MONOTONIC ns, or the TestClock's while one is installed), at which
// the line wants another call into pc/ (-1: none).
struct TIdleWaitInfo {
    int fd = -1;
    std::int64_t deadlineNs = -1;
};

// What the serial driver is waiting for on a UART when the UI's event loop is
// about to sleep. While it listens and needs k more characters, none of them
// can be complete before k character times: a line names the instant worth
// waking for them instead of waking at every character, and never later than
// the instant the driver's time-out is decided.
struct DriverWait {
    bool listening = false;      // the UART's receive interrupt is enabled
    unsigned characters = 0;     // characters the driver needs before it can act; 0: not said
    std::int64_t sinceNs = -1;   // when it began to wait for them
    std::int64_t giveUpNs = -1;  // when its receive time-out is decided; -1: no time-out under way
};

enum class Parity : std::uint8_t { none, odd, even, mark, space };

// The character format that the UART's divisor latch and LCR select.
struct LineFormat {
    std::uint32_t baud = 0;     // 115200 / divisor; 0 while the divisor is 0
    std::uint8_t dataBits = 5;  // 5..8
    Parity parity = Parity::none;
    std::uint8_t stopBits = 1;  // 1 or 2 (2 stands for 1.5 with 5 data bits)
    bool breakOn = false;       // LCR bit 6: the line is held in the spacing state
    bool operator==(const LineFormat&) const = default;
};

// LSR error bits that a received character may carry.
enum : std::uint8_t {
    lsrOverrun = 0x02,
    lsrParity = 0x04,
    lsrFraming = 0x08,
    lsrBreak = 0x10,
    lsrErrorBits = 0x1E,
};

// The modem status inputs (MSR bits 4..7).
struct ModemStatus {
    bool cts = false;
    bool dsr = false;
    bool ri = false;
    bool dcd = false;
};

class LineBackend {
public:
    virtual ~LineBackend() = default;

    // Housekeeping: read what the device has when there is reason to
    // (readable(), a deadline named by idleWait()), retry a lost device,
    // watch a stalled transmitter. nowNs is pc's clock. Called at a call into
    // pc/ once serviceDue() has come, and before the line is asked anything
    // else at a new instant (an access to its UART, idleWait(), look()), so
    // that every hook sees the time of its call.
    virtual void service(std::int64_t /*nowNs*/) {}
    // The next instant, in pc's clock, at which service() has work of its
    // own (a look at the device, a reopen attempt, a modem-line change held
    // back): between its events the machine leaves the line alone. A line
    // that sets it promises that receive() has nothing new except after one
    // of its hooks has run or it has moved serviceDue(). Kept by the line
    // itself (setServiceDue), at any time; serviceAlways until it is set, so
    // that a line that never sets it is serviced at every call into pc/.
    std::int64_t serviceDue() const { return serviceDue_; }
    // The divisor or LCR changed (applied when DLAB is cleared). A format the
    // device cannot take is approximated, and what it did not take is told
    // by problem().
    virtual void setFormat(const LineFormat& /*format*/) {}
    // MCR bits 0 (DTR) and 1 (RTS) changed. A device without modem lines
    // ignores this. The lines change on the wire only once every character
    // sent before has left it: a half-duplex far end must not lose the
    // frame's last characters to the turn.
    virtual void setModemControl(bool /*dtr*/, bool /*rts*/) {}
    // The next received character, oldest first: true with data and its LSR
    // error bits; false when none has arrived. Never blocks.
    virtual bool receive(std::uint8_t& data, std::uint8_t& errors) = 0;
    // LSR bit 5 (THRE): the transmitter can take a character now. A device
    // that has stopped taking output must report true again after a bounded
    // time, so that no sender waits for ever.
    virtual bool transmitterReady() = 0;
    // LSR bit 6 (TEMT): nothing is left to shift out. Once true it stays so
    // until the next transmit, between two service() calls.
    virtual bool transmitterEmpty() { return transmitterReady(); }
    // How many characters the transmitter takes now, one after another,
    // before THRE would be clear: 0 when it is not ready. Between two
    // service() calls only transmitting may take from it (time can only add
    // to it), so the UART counts it down itself and hands what it is given
    // over as one run (transmitRun): when the room is used up, when the line
    // is asked or told anything else, and when the loop is about to sleep.
    // The default, 1 while ready, hands over every character at once.
    virtual std::size_t transmitterRoom() { return transmitterReady() ? 1 : 0; }
    // Send one character; called only when transmitterReady() said so. A
    // line may gather a run of characters and send them together (at the
    // latest from idleWait() or a modem-line change), each still taking its
    // own time on the wire. A device that refuses it drops it: the exchange
    // then ends in its time-out.
    virtual void transmit(std::uint8_t byte) = 0;
    // Send a run of characters, no more than transmitterRoom() said, as
    // transmit() each.
    virtual void transmitRun(const std::uint8_t* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            transmit(bytes[i]);
    }
    // The modem status inputs; a line without modem lines reports CTS, DSR
    // and DCD asserted.
    virtual ModemStatus modemStatus() { return {true, true, false, true}; }
    // What the loop may sleep on for this line (see TIdleWaitInfo), given
    // what the driver waits for. Also the moment to send what transmit()
    // has gathered: the loop is about to sleep.
    virtual TIdleWaitInfo idleWait(const DriverWait& /*driver*/) { return {}; }
    // The loop found the descriptor that idleWait() named readable: look at
    // the device at the next service().
    virtual void readable() {}
    // The driver is about to decide a receive time-out: take in at once what
    // the device has, so that a reply that has arrived is never counted as
    // missing.
    virtual void look() {}
    // Why the line does not carry the UART's characters as the UART sets
    // them, for the operator ("open /dev/ttyUSB0: No such file or
    // directory", "tcsetattr /dev/ttyUSB0: 2 stop bits not taken"); "" when
    // it does.
    virtual std::string problem() const { return {}; }

protected:
    static constexpr std::int64_t serviceAlways = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t serviceNever = std::numeric_limits<std::int64_t>::max();
    void setServiceDue(std::int64_t ns)
    {
        serviceDue_ = ns;
        if (ns < detail::earliestServiceDue)
            detail::earliestServiceDue = ns;  // the machine looks at the next call
    }

private:
    std::int64_t serviceDue_ = serviceAlways;
};

}  // namespace pc

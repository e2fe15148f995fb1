#include "pc/uart8250.h"

namespace pc {

namespace {
enum : std::uint8_t {
    mcrDtr = 0x01,
    mcrRts = 0x02,
};
}

void Uart8250::attach(LineBackend* line)
{
    handOver();  // what was written still goes to the line it was written to
    forgetTransmitter();
    line_ = line;
    formatPushed_ = false;
    lastThre_ = true;
    changed_ = true;
    if (line_) {
        lastModem_ = line_->modemStatus();
        // A newly connected line takes the UART's current settings.
        if (!(lcr_ & lcrDlab))
            pushFormat();
        pushModemControl();
    } else {
        lastModem_ = {};
    }
}

void Uart8250::reset()
{
    divisor_ = 0;
    ier_ = lcr_ = mcr_ = scratch_ = rbr_ = 0;
    dataReady_ = false;
    lsrErrors_ = 0;
    threInterrupt_ = false;
    lastThre_ = true;
    msrDeltas_ = 0;
    lostTransmits_ = 0;
    handOver();
    forgetTransmitter();
    formatPushed_ = false;
    changed_ = true;
    if (line_)
        pushModemControl();
}

LineFormat Uart8250::format() const
{
    LineFormat f;
    f.baud = divisor_ ? 115200u / divisor_ : 0;
    f.dataBits = static_cast<std::uint8_t>((lcr_ & 0x03) + 5);
    f.stopBits = (lcr_ & 0x04) ? 2 : 1;
    if (lcr_ & 0x08) {
        const bool even = lcr_ & 0x10;
        if (lcr_ & 0x20)  // stick parity: the bit is fixed at the inverse of the even-select bit
            f.parity = even ? Parity::space : Parity::mark;
        else
            f.parity = even ? Parity::even : Parity::odd;
    }
    f.breakOn = lcr_ & 0x40;
    return f;
}

void Uart8250::pushFormat()
{
    if (!line_)
        return;
    const LineFormat f = format();
    if (formatPushed_ && f == pushedFormat_)
        return;
    pushedFormat_ = f;
    formatPushed_ = true;
    handOver();
    forgetTransmitter();
    line_->setFormat(f);
}

void Uart8250::pushModemControl()
{
    if (!line_)
        return;
    handOver();  // the frame goes before the turn
    forgetTransmitter();
    line_->setModemControl(mcr_ & mcrDtr, mcr_ & mcrRts);
}

void Uart8250::sendRun()
{
    const std::size_t n = runLength_;
    runLength_ = 0;
    if (line_)
        line_->transmitRun(run_, n);
}

void Uart8250::askRoom()
{
    handOver();
    room_ = line_->transmitterRoom();
}

void Uart8250::hear(std::int64_t nowNs)
{
    if (!line_)
        return;
    handOver();
    line_->service(nowNs);
    forgetTransmitter();
}

std::uint8_t Uart8250::msr()
{
    if (line_) {
        handOver();
        forgetTransmitter();  // a device may hang up when asked
    }
    const ModemStatus now = line_ ? line_->modemStatus() : ModemStatus{};
    if (now.cts != lastModem_.cts)
        msrDeltas_ |= 0x01;
    if (now.dsr != lastModem_.dsr)
        msrDeltas_ |= 0x02;
    if (lastModem_.ri && !now.ri)  // trailing edge of ring indicator
        msrDeltas_ |= 0x04;
    if (now.dcd != lastModem_.dcd)
        msrDeltas_ |= 0x08;
    lastModem_ = now;
    return static_cast<std::uint8_t>(msrDeltas_ | (now.cts ? 0x10 : 0) | (now.dsr ? 0x20 : 0) |
                                     (now.ri ? 0x40 : 0) | (now.dcd ? 0x80 : 0));
}

std::uint8_t Uart8250::iir()
{
    // Priority order of the 8250: line status, received data, THRE, modem status.
    if ((ier_ & 0x04) && (lsrErrors_ & lsrErrorBits))
        return 0x06;
    if ((ier_ & 0x01) && dataReady_)
        return 0x04;
    thre();
    if ((ier_ & 0x02) && threInterrupt_) {
        threInterrupt_ = false;  // reading IIR with THRE as the cause clears it
        return 0x02;
    }
    if (ier_ & 0x08) {
        msrDeltas_ |= static_cast<std::uint8_t>(msr() & 0x0F);
        if (msrDeltas_)
            return 0x00;
    }
    return 0x01;
}

// The registers a driver touches once a frame or less.
std::uint8_t Uart8250::readOther(std::uint16_t offset)
{
    switch (offset & 7) {
    case 0:
        return static_cast<std::uint8_t>(divisor_ & 0xFF);  // under DLAB
    case 1:
        if (lcr_ & lcrDlab)
            return static_cast<std::uint8_t>(divisor_ >> 8);
        return ier_;
    case 2:
        return iir();
    case 3:
        return lcr_;
    case 4:
        return mcr_;
    case 6: {
        const std::uint8_t v = msr();
        msrDeltas_ = 0;
        return v;
    }
    default:  // 7, the scratch register (LSR, 5, is read inline)
        return scratch_;
    }
}

void Uart8250::writeOther(std::uint16_t offset, std::uint8_t value)
{
    switch (offset & 7) {
    case 0:  // under DLAB
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
        return;
    case 1:
        if (lcr_ & lcrDlab) {
            divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
            return;
        }
        // Enabling the THRE interrupt while the holding register is empty raises it at once.
        if ((value & 0x02) && !(ier_ & 0x02) && thre())
            threInterrupt_ = true;
        ier_ = value & 0x0F;
        changed_ = true;
        return;
    case 2:
        return;  // a 16450 has no FIFO control register
    case 3:
        lcr_ = value;
        if (!(lcr_ & lcrDlab))
            pushFormat();  // the divisor takes effect once DLAB is cleared again
        return;
    case 4: {
        const std::uint8_t old = mcr_;
        mcr_ = value & 0x1F;
        changed_ = true;
        if ((old ^ mcr_) & (mcrDtr | mcrRts))
            pushModemControl();
        return;
    }
    case 5:
    case 6:
        return;  // read-only
    default:
        scratch_ = value;
        return;
    }
}

}  // namespace pc

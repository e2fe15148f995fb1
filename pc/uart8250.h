// Uart8250: an 8250/16450 UART at one I/O base, with the registers a PC serial
// driver uses, in front of a LineBackend.
//
// Registers (offset from the base): 0 RBR/THR (DLL while LCR bit 7, DLAB, is
// set), 1 IER (DLM under DLAB), 2 IIR, 3 LCR, 4 MCR, 5 LSR, 6 MSR, 7 scratch.
// The receiver holds one character, as a 16450 does; further characters wait
// in the backend, which buffers like the host's tty, until the holding
// register has been read. So a caller that is slow to come back (a long UI
// slice, a reply that reached the host before the line was turned) loses
// nothing; overruns are only those the device itself reports.
//
// The interrupt output raised through OUT2 is the receive interrupt (and the
// receiver-line-status one, which belongs to a received character); THRE and
// modem-status causes show in IIR but raise nothing, since no driver here
// enables them for interrupts. Loopback (MCR bit 4) is not modelled.
//
// Without a backend the UART is present but nothing is connected: the
// transmitter is always empty, nothing arrives, and the modem inputs are low.
#pragma once
#include <cstdint>

#include "pc/linebackend.h"

namespace pc {

class Uart8250 {
public:
    Uart8250(std::uint16_t base, int irq) : base_(base), irq_(irq) {}

    std::uint16_t base() const { return base_; }
    int irq() const { return irq_; }
    bool decodes(std::uint16_t port) const { return port >= base_ && port < base_ + 8; }

    // Not owned; null detaches.
    void attach(LineBackend* line);
    LineBackend* line() const { return line_; }

    std::uint8_t read(std::uint16_t offset);
    void write(std::uint16_t offset, std::uint8_t value);

    // Called at every call into pc/: the backend's housekeeping, then the
    // receiver takes what it would hold.
    void service(std::int64_t nowNs);
    // The receiver takes the next character from the line if it is free; no
    // housekeeping. The receiver holds one character; the rest wait in the
    // line (the host's tty buffer), so nothing that reached the host is ever
    // lost here, even when it arrived before the driver turned the line to
    // receiving. Inline, as the next one: both run at every call into pc/.
    void fetch()
    {
        std::uint8_t data = 0;
        std::uint8_t errors = 0;
        if (line_ && !dataReady_ && line_->receive(data, errors)) {
            rbr_ = data;
            lsrErrors_ |= errors & lsrErrorBits;
            dataReady_ = true;
        }
    }
    // The INTR output as wired to the 8259: OUT2 and an enabled receive cause.
    bool interruptLine() const
    {
        if (!(mcr_ & 0x08))
            return false;
        return ((ier_ & 0x01) && dataReady_) || ((ier_ & 0x04) && (lsrErrors_ & lsrErrorBits));
    }
    // The receive interrupt is enabled at the UART (IER bit 0 and OUT2).
    bool receiveInterruptEnabled() const { return (ier_ & 0x01) && (mcr_ & 0x08); }

    // Power-on state: every register 0, divisor 0, the receiver empty.
    void reset();

    // For tests and the idle wait.
    std::uint16_t divisor() const { return divisor_; }
    std::uint8_t lcr() const { return lcr_; }
    std::uint8_t ier() const { return ier_; }
    std::uint8_t mcr() const { return mcr_; }
    bool dataReady() const { return dataReady_; }
    LineFormat format() const;
    // Characters written to THR while THRE was clear (lost, as on the chip).
    unsigned lostTransmits() const { return lostTransmits_; }

private:
    void pushFormat();
    void pushModemControl();
    bool thre();
    std::uint8_t iir();
    std::uint8_t msr();

    std::uint16_t base_;
    int irq_;
    LineBackend* line_ = nullptr;

    std::uint16_t divisor_ = 0;
    std::uint8_t ier_ = 0;
    std::uint8_t lcr_ = 0;
    std::uint8_t mcr_ = 0;
    std::uint8_t scratch_ = 0;
    std::uint8_t rbr_ = 0;
    bool dataReady_ = false;
    std::uint8_t lsrErrors_ = 0;  // LSR bits 1..4, cleared by reading LSR
    bool threInterrupt_ = false;  // THRE cause pending (IER bit 1)
    bool lastThre_ = true;
    ModemStatus lastModem_{};
    std::uint8_t msrDeltas_ = 0;  // MSR bits 0..3, cleared by reading MSR
    unsigned lostTransmits_ = 0;
    bool formatPushed_ = false;
    LineFormat pushedFormat_{};
};

}  // namespace pc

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
//
// The transmitter asks the line only when it must: THRE holds while the
// room the line last announced (LineBackend::transmitterRoom) lasts, the
// characters written meanwhile go over as one run, and TEMT, once the line
// has said it, holds until the next character. Whatever the line is told
// or asked besides, and its service(), first takes the run and then makes
// the UART ask afresh.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/linebackend.h"

namespace pc {

class Uart8250 {
public:
    Uart8250(std::uint16_t base, int irq) : base_(base), irq_(irq) {}

    std::uint16_t base() const { return base_; }
    int irq() const { return irq_; }
    bool decodes(std::uint16_t port) const { return (port & 0xFFF8) == base_; }  // the base is 8-aligned

    // Not owned; null detaches.
    void attach(LineBackend* line);
    LineBackend* line() const { return line_; }

    // A register access. The ones a driver makes for every character (RBR,
    // IIR, LSR, THR) are inline: they run a few hundred times a poll cycle.
    std::uint8_t read(std::uint16_t offset)
    {
        switch (offset & 7) {
        case 0:
            if (lcr_ & lcrDlab)
                break;
            dataReady_ = false;
            changed_ = true;  // room for the next character
            return rbr_;
        case 2:
            // Priority order of the 8250: line status, received data, THRE, modem status.
            if ((ier_ & 0x04) && (lsrErrors_ & lsrErrorBits))
                return 0x06;
            if ((ier_ & 0x01) && dataReady_)
                return 0x04;
            break;
        case 5: {
            auto v = static_cast<std::uint8_t>((dataReady_ ? lsrDataReady : 0) | lsrErrors_);
            if (thre()) {
                v |= lsrThre;
                if (temt())
                    v |= lsrTemt;
            }
            if (lsrErrors_ != 0)
                changed_ = true;  // the line status cause is gone
            lsrErrors_ = 0;
            return v;
        }
        default:
            break;
        }
        return readOther(offset);
    }
    void write(std::uint16_t offset, std::uint8_t value)
    {
        if ((offset & 7) != 0 || (lcr_ & lcrDlab)) {
            writeOther(offset, value);
            return;
        }
        threInterrupt_ = false;
        if (!thre()) {
            ++lostTransmits_;
            return;
        }
        if (line_) {
            run_[runLength_++] = value;
            emptySeen_ = false;
            if (--room_ == 0 || runLength_ == maxRun)
                sendRun();
        }
        lastThre_ = false;  // the next THRE seen is a fresh edge
    }

    // The backend's housekeeping (LineBackend::service), then the receiver
    // takes what it would hold; hear() without the receiver.
    void service(std::int64_t nowNs)
    {
        hear(nowNs);
        fetch();
    }
    void hear(std::int64_t nowNs);
    // The characters written since the line last took any go over to it
    // (before it is asked or told anything else).
    void handOver()
    {
        if (runLength_ > 0)
            sendRun();
    }
    // The receiver takes the next character from the line if it is free; no
    // housekeeping. The receiver holds one character; the rest wait in the
    // line (the host's tty buffer), so nothing that reached the host is ever
    // lost here, even when it arrived before the driver turned the line to
    // receiving. Inline, as the next ones: they run at most calls into pc/.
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
    // Whether, since the last call, an access changed what the delivery of
    // interrupts depends on: the receiver emptied (RBR read), error bits
    // cleared (LSR read), IER or MCR written, a line attached. Until then
    // nothing new can be fetched or raised, and the machine need not look.
    bool takeChanged()
    {
        const bool c = changed_;
        changed_ = false;
        return c;
    }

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
    static constexpr std::size_t maxRun = 64;
    enum : std::uint8_t {
        lcrDlab = 0x80,
        lsrDataReady = 0x01,
        lsrThre = 0x20,
        lsrTemt = 0x40,
    };

    std::uint8_t readOther(std::uint16_t offset);
    void writeOther(std::uint16_t offset, std::uint8_t value);

    void pushFormat();
    void pushModemControl();
    void sendRun();
    // The line's answers are old: ask again at the next look.
    void forgetTransmitter()
    {
        room_ = 0;
        emptySeen_ = false;
    }
    // THRE, as the room last announced says or, when it is used up, as the
    // line says now; a rise is the THRE interrupt's cause.
    bool thre()
    {
        bool ready = true;
        if (line_) {
            if (room_ == 0)
                askRoom();
            ready = room_ > 0;
        }
        if (ready && !lastThre_)
            threInterrupt_ = true;
        lastThre_ = ready;
        return ready;
    }
    void askRoom();
    bool temt()
    {
        if (!line_)
            return true;
        if (runLength_ > 0)
            return false;
        if (!emptySeen_)
            emptySeen_ = line_->transmitterEmpty();
        return emptySeen_;
    }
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
    std::size_t room_ = 0;  // characters THR takes before the line is asked again
    bool emptySeen_ = false;  // the line said TEMT, and nothing has been written since
    std::uint8_t run_[maxRun];  // written, not yet handed to the line
    std::size_t runLength_ = 0;
    bool changed_ = true;
    bool formatPushed_ = false;
    LineFormat pushedFormat_{};
};

}  // namespace pc

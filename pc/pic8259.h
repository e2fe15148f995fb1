// Pic8259: the master 8259 interrupt controller as a PC's BIOS leaves it:
// edge-triggered, IRQ 0 the highest priority, vectors 0x08..0x0F, fully nested.
//
// Port 0x21 is the mask register (IMR); port 0x20 takes commands: 0x20 is the
// non-specific end of interrupt, which clears the highest-priority in-service
// bit; OCW3 0x0A/0x0B select whether reading 0x20 gives IRR or ISR. A request
// latches on the rising edge of an IRQ line and is lost if the line drops
// before it is acknowledged; an IRQ in service blocks itself and every lower
// priority until its end of interrupt. Initialisation words are accepted and
// ignored: the BIOS set-up is fixed.
#pragma once
#include <cstdint>

namespace pc {

class Pic8259 {
public:
    static constexpr std::uint8_t biosMask = 0xB8;  // IRQ 3, 4, 5 and 7 masked after boot
    static constexpr int vectorBase = 0x08;

    std::uint8_t read(std::uint16_t port) const;
    void write(std::uint16_t port, std::uint8_t value);

    // The level of IRQ line irq, sampled at every call into pc/ (inline,
    // as the next one: they run several times at each).
    void setLine(int irq, bool high)
    {
        const auto bit = static_cast<std::uint8_t>(1u << irq);
        if (high && !(lines_ & bit))
            irr_ |= bit;
        if (!high)
            irr_ = static_cast<std::uint8_t>(irr_ & ~bit);
        lines_ = static_cast<std::uint8_t>(high ? (lines_ | bit) : (lines_ & ~bit));
    }
    // The IRQ that would be acknowledged now, or -1 (the CPU's interrupt flag
    // is the caller's business).
    int pending() const
    {
        if (!(irr_ & ~imr_))
            return -1;  // nothing requested that is not masked: the usual answer
        return pendingRequest();
    }
    // Acknowledge irq: its request becomes in service.
    void acknowledge(int irq);

    std::uint8_t mask() const { return imr_; }
    std::uint8_t inService() const { return isr_; }
    std::uint8_t requests() const { return irr_; }
    void reset();

private:
    int pendingRequest() const;

    std::uint8_t imr_ = biosMask;
    std::uint8_t irr_ = 0;
    std::uint8_t isr_ = 0;
    std::uint8_t lines_ = 0;
    bool readIsr_ = false;
};

}  // namespace pc

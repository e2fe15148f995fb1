#include "pc/pic8259.h"

namespace pc {

std::uint8_t Pic8259::read(std::uint16_t port) const
{
    if (port == 0x21)
        return imr_;
    return readIsr_ ? isr_ : irr_;
}

void Pic8259::write(std::uint16_t port, std::uint8_t value)
{
    if (port == 0x21) {
        imr_ = value;
        return;
    }
    if (value & 0x10)  // ICW1: the BIOS's set-up is kept
        return;
    if ((value & 0x18) == 0x08) {  // OCW3
        if (value & 0x02)
            readIsr_ = value & 0x01;
        return;
    }
    if (value == 0x20) {  // non-specific EOI: the highest priority in service
        isr_ = static_cast<std::uint8_t>(isr_ & (isr_ - 1));
        return;
    }
    if ((value & 0xE0) == 0x60)  // specific EOI
        isr_ = static_cast<std::uint8_t>(isr_ & ~(1u << (value & 7)));
}

int Pic8259::pendingRequest() const
{
    // The highest priority (the lowest number) of the unmasked requests and
    // the IRQs in service: an IRQ in service holds itself and every one
    // below it until its EOI.
    const unsigned requests = irr_ & static_cast<std::uint8_t>(~imr_);
    const unsigned first = requests | isr_;
    if (requests == 0)
        return -1;
    const int irq = __builtin_ctz(first);
    return (isr_ & (1u << irq)) ? -1 : irq;
}

void Pic8259::acknowledge(int irq)
{
    const auto bit = static_cast<std::uint8_t>(1u << irq);
    irr_ = static_cast<std::uint8_t>(irr_ & ~bit);
    isr_ |= bit;
}

void Pic8259::reset()
{
    imr_ = biosMask;
    irr_ = isr_ = lines_ = 0;
    readIsr_ = false;
}

}  // namespace pc

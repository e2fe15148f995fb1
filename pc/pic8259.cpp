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
    if (value == 0x20) {  // non-specific EOI
        for (int irq = 0; irq < 8; ++irq) {
            if (isr_ & (1u << irq)) {
                isr_ = static_cast<std::uint8_t>(isr_ & ~(1u << irq));
                return;
            }
        }
        return;
    }
    if ((value & 0xE0) == 0x60)  // specific EOI
        isr_ = static_cast<std::uint8_t>(isr_ & ~(1u << (value & 7)));
}

int Pic8259::pendingRequest() const
{
    for (int irq = 0; irq < 8; ++irq) {
        const auto bit = static_cast<std::uint8_t>(1u << irq);
        if (isr_ & bit)
            return -1;  // this one and all below it wait for its EOI
        if ((irr_ & bit) && !(imr_ & bit))
            return irq;
    }
    return -1;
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

// The PC as the serial driver sees it: port I/O, the interrupt flag, interrupt
// vectors, the BIOS data area's COM table and the BIOS tick clock.
//
// Behind these calls sit models of the 8250/16450 UARTs at 0x3F8 and 0x2F8 and
// of the master 8259's mask (0x21) and end-of-interrupt (0x20) ports. The UART's
// receive interrupt is raised synchronously: at every call into this layer, a
// character waiting in a UART is handed to the installed vector when the UART's
// IER bit 0 and MCR OUT2 are set, the port's 8259 mask bit is clear and
// interrupts are enabled.
#pragma once
#include <cstdint>

namespace pc {

std::uint8_t inportb(std::uint16_t port);
void outportb(std::uint16_t port, std::uint8_t value);

// The CPU's interrupt flag (cli/sti).
void disable();
void enable();

using InterruptHandler = void (*)();
InterruptHandler getvect(int vector);
void setvect(int vector, InterruptHandler handler);

// A word of the BIOS data area at segment 0x40 (0x0000: COM1's base, 0x0002: COM2's).
std::uint16_t peekBios(std::uint16_t offset);

// BIOS clock ticks since program start, 1193182/65536 per second; never wraps.
std::int32_t ticks();

}  // namespace pc

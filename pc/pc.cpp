#include "pc/pc.h"

#include "pc/machine.h"

namespace pc {

std::uint8_t inportb(std::uint16_t port) { return machine().inportb(port); }
void outportb(std::uint16_t port, std::uint8_t value) { machine().outportb(port, value); }
void disable() { machine().disable(); }
void enable() { machine().enable(); }
InterruptHandler getvect(int vector) { return machine().getvect(vector); }
void setvect(int vector, InterruptHandler handler) { machine().setvect(vector, handler); }
std::uint16_t peekBios(std::uint16_t offset) { return machine().peekBios(offset); }
std::int32_t ticks() { return machine().ticks(); }

}  // namespace pc

// Basic types of the UI layer: Turbo Vision's names for them.
#pragma once
#include <cstdint>

using uchar = std::uint8_t;
using ushort = std::uint16_t;
// No "ulong": glibc's <sys/types.h> owns that name (unsigned long). Use
// std::uint32_t where a 32-bit value is meant.
using Boolean = bool;
inline constexpr Boolean False = false;
inline constexpr Boolean True = true;

// One cell of the screen: a code page 437 byte and a PC text attribute
// (low nibble foreground, high nibble background).
struct TScreenCell {
    uchar ch = ' ';
    uchar attr = 0x07;
    bool operator==(const TScreenCell&) const = default;
};

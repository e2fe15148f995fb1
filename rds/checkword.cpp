#include "rds/checkword.h"

namespace rds {

namespace {

constexpr std::uint32_t generator = 0x5B9;  // x^10 + x^8 + x^7 + x^5 + x^4 + x^3 + 1

// The remainder of a polynomial of up to 26 bits divided by g(x).
constexpr std::uint16_t remainder(std::uint32_t value)
{
    for (int bit = blockBits - 1; bit >= 10; --bit)
        if (value & (1u << bit))
            value ^= generator << (bit - 10);
    return static_cast<std::uint16_t>(value);
}

constexpr std::uint16_t offsets[] = {0x0FC, 0x198, 0x168, 0x350, 0x1B4};

}  // namespace

std::uint16_t offsetWord(Offset o) { return offsets[static_cast<int>(o)]; }

std::uint16_t checkBits(std::uint16_t info) { return remainder(std::uint32_t{info} << 10); }

std::uint32_t encodeBlock(std::uint16_t info, Offset o)
{
    return std::uint32_t{info} << 10 | (checkBits(info) ^ offsetWord(o));
}

std::uint16_t syndrome(std::uint32_t block) { return remainder(block & 0x3FFFFFF); }

std::optional<Offset> offsetOfSyndrome(std::uint16_t s)
{
    for (int i = 0; i < 5; ++i)
        if (offsets[i] == s)
            return static_cast<Offset>(i);
    return std::nullopt;
}

}  // namespace rds

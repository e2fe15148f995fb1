// FrameCheck: the five-byte check block that protects every exchange with the
// coder, and the GF(2^8) arithmetic under it.
//
// Bytes are elements of GF(2^8) with the field polynomial x^8+x^4+x^3+x^2+1
// (0x11D); addition is XOR and alpha = 2. The running check S0..S4 is the
// exchanged byte string, read as a polynomial, evaluated at 1, alpha, ...,
// alpha^4. No tables: one byte costs ten shifts and five XORs, which is
// nothing beside a byte time at 9600 baud.
//
// Shared by the link and by the coder model at the far end of the line.
#pragma once
#include <array>
#include <cstdint>

namespace framecheck {

using Block = std::array<std::uint8_t, 5>;

// alpha * b
constexpr std::uint8_t timesAlpha(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1D : 0x00));
}

// alpha^k * b
constexpr std::uint8_t timesAlphaPow(std::uint8_t b, int k)
{
    for (int i = 0; i < k; ++i)
        b = timesAlpha(b);
    return b;
}

// a * b in GF(2^8), by shift and add.
constexpr std::uint8_t multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1)
            product ^= a;
        a = timesAlpha(a);
    }
    return product;
}

// Enter one byte: Sj = alpha^j * Sj + b.
constexpr void enter(Block& check, std::uint8_t b)
{
    for (int j = 0; j < 5; ++j)
        check[j] = static_cast<std::uint8_t>(timesAlphaPow(check[j], j) ^ b);
}

}  // namespace framecheck

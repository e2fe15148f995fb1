// The RDS block: 16 information bits followed by a 10-bit checkword, the
// cyclic code's check bits plus the block's offset word.
//
// The code is the shortened cyclic code of generator
// g(x) = x^10 + x^8 + x^7 + x^5 + x^4 + x^3 + 1. The offset word added to the
// check bits names the block's place in the group (A, B, C or C', D), which
// is what lets a receiver find the group's start in an endless bit stream.
//
// Blocks travel most significant bit first; a block here is a 26-bit value
// with the information word in bits 25..10.
#pragma once
#include <cstdint>
#include <optional>

namespace rds {

enum class Offset : std::uint8_t { A, B, C, Cprime, D };

inline constexpr int blockBits = 26;
inline constexpr int groupBits = 104;

// The 10-bit offset word of a block position.
std::uint16_t offsetWord(Offset o);

// The check bits of an information word (before the offset is added).
std::uint16_t checkBits(std::uint16_t info);

// The 26-bit block: the information word and its checkword.
std::uint32_t encodeBlock(std::uint16_t info, Offset o);

// The remainder of a 26-bit block divided by g(x): the offset word when the
// block is intact, something else after an error the code detects.
std::uint16_t syndrome(std::uint32_t block);

// The block position whose offset word equals the syndrome, if any.
std::optional<Offset> offsetOfSyndrome(std::uint16_t s);

}  // namespace rds

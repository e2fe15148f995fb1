// A group as the 104 bits that go on the air: each block's 16 information
// bits and its checkword, most significant bit first, with the offset words
// A, B, C (C' in a version B group) and D.
#pragma once
#include <array>
#include <cstdint>

#include "rds/group.h"

namespace rds {

using GroupBits = std::array<std::uint8_t, 104>;  // one bit (0 or 1) an element

GroupBits groupToBits(const Group& g);

}  // namespace rds

#include "rds/groupbits.h"

#include "rds/checkword.h"

namespace rds {

GroupBits groupToBits(const Group& g)
{
    const Offset offsets[4] = {Offset::A, Offset::B, g.versionB() ? Offset::Cprime : Offset::C, Offset::D};
    GroupBits bits{};
    for (int b = 0; b < 4; ++b) {
        const std::uint32_t block = encodeBlock(g.blocks[b], offsets[b]);
        for (int i = 0; i < blockBits; ++i)
            bits[b * blockBits + i] = (block >> (blockBits - 1 - i)) & 1;
    }
    return bits;
}

}  // namespace rds

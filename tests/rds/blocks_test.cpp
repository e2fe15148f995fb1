// Blocks: the checkword and its offsets, the group text form, and block
// sync on a bit stream.
#include <gtest/gtest.h>

#include <random>

#include "rds/blocksync.h"
#include "rds/checkword.h"
#include "rds/group.h"
#include "rds/groupbits.h"

namespace {

using rds::Offset;

const Offset allOffsets[] = {Offset::A, Offset::B, Offset::C, Offset::Cprime, Offset::D};

TEST(CheckwordTest, AnIntactBlockShowsItsOffset)
{
    // The all-zero word's checkword is the offset word itself.
    EXPECT_EQ(rds::encodeBlock(0, Offset::A), 0x0FCu);
    EXPECT_EQ(rds::encodeBlock(0, Offset::D), 0x1B4u);
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const auto info = static_cast<std::uint16_t>(rng());
        for (Offset o : allOffsets)
            EXPECT_EQ(rds::offsetOfSyndrome(rds::syndrome(rds::encodeBlock(info, o))), o);
    }
}

TEST(CheckwordTest, TheOffsetWordsAreTheStandards)
{
    const struct {
        Offset offset;
        std::uint16_t word;
    } words[] = {{Offset::A, 0x0FC}, {Offset::B, 0x198}, {Offset::C, 0x168}, {Offset::Cprime, 0x350}, {Offset::D, 0x1B4}};
    for (const auto& w : words) {
        EXPECT_EQ(rds::offsetWord(w.offset), w.word) << static_cast<int>(w.offset);
        EXPECT_EQ(rds::offsetOfSyndrome(w.word), w.offset) << static_cast<int>(w.offset);
    }
}

TEST(CheckwordTest, EveryBurstUpToTenBitsIsDetected)
{
    // A cyclic code with ten check bits sees every error burst of up to ten
    // bits: the syndrome never equals the offset the block's place expects.
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        const auto info = static_cast<std::uint16_t>(rng());
        const Offset o = allOffsets[rng() % 5];
        const std::uint32_t block = rds::encodeBlock(info, o);
        for (int length = 1; length <= 10; ++length)
            for (int start = 0; start + length <= rds::blockBits; ++start) {
                // A burst: its first and last bit flipped, anything between.
                std::uint32_t e = 1u | (1u << (length - 1)) | (rng() & ((1u << length) - 1));
                e <<= start;
                EXPECT_NE(rds::syndrome(block ^ e), rds::offsetWord(o));
            }
    }
}

struct TextCase {
    const char* line;
    bool isGroup;
    rds::Group group;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

const TextCase textCases[] = {
    {"D3C1 0408 E0CD 4845", true, {{0xD3C1, 0x0408, 0xE0CD, 0x4845}, {true, true, true, true}}},
    {"  d3c1 0408 e0cd 4845\r", true, {{0xD3C1, 0x0408, 0xE0CD, 0x4845}, {true, true, true, true}}},
    {"D3C1 ---- E0CD ----", true, {{0xD3C1, 0, 0xE0CD, 0}, {true, false, true, false}}},
    {"D3C1 0408 E0CD", false, {}},
    {"D3C1 0408 E0CD 48455", false, {}},
    {"D3C1 0408 E0CD 4845 0000", false, {}},
    {"D3C1 04G8 E0CD 4845", false, {}},
    {"# a comment", false, {}},
    {"", false, {}},
};

class GroupTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(GroupTextTest, ParsesAndFormatsBack)
{
    const TextCase& c = GetParam();
    const std::optional<rds::Group> g = rds::parseGroup(c.line);
    ASSERT_EQ(g.has_value(), c.isGroup);
    if (!c.isGroup)
        return;
    EXPECT_EQ(*g, c.group);
    EXPECT_EQ(rds::parseGroup(rds::formatGroup(*g)), g);
}

INSTANTIATE_TEST_SUITE_P(Lines, GroupTextTest, ::testing::ValuesIn(textCases));

TEST(GroupTextTest, FormatsInUpperCaseWithDashesForMissingBlocks)
{
    rds::Group g{{0x00AB, 0x2010, 0x4142, 0x0D20}, {true, true, false, true}};
    EXPECT_EQ(rds::formatGroup(g), "00AB 2010 ---- 0D20");
}

std::vector<std::uint8_t> bitsOf(const std::vector<rds::Group>& groups)
{
    std::vector<std::uint8_t> bits;
    for (const rds::Group& g : groups)
        for (std::uint8_t b : rds::groupToBits(g))
            bits.push_back(b);
    return bits;
}

std::vector<rds::Group> sampleGroups(int n)
{
    std::vector<rds::Group> groups;
    for (int i = 0; i < n; ++i)
        groups.push_back({{0x1234, static_cast<std::uint16_t>(0x2000 | i), static_cast<std::uint16_t>(0x4100 + i),
                           static_cast<std::uint16_t>(0x4300 + i)}});
    return groups;
}

std::vector<rds::Group> sync(const std::vector<std::uint8_t>& bits, rds::BlockSync& s)
{
    std::vector<rds::Group> out;
    for (std::uint8_t b : bits)
        if (auto g = s.bit(b))
            out.push_back(*g);
    return out;
}

TEST(BlockSyncTest, TheFirstGroupOfTheStreamIsSeenWhole)
{
    const std::vector<rds::Group> sent = sampleGroups(5);
    rds::BlockSync s;
    EXPECT_EQ(sync(bitsOf(sent), s), sent);
    EXPECT_EQ(s.badBlocks(), 0u);
}

TEST(BlockSyncTest, FindsGroupsFromAnyBitOn)
{
    const std::vector<rds::Group> sent = sampleGroups(6);
    std::vector<std::uint8_t> bits = bitsOf(sent);
    for (int skip : {1, 13, 26, 51, 77, 103}) {
        rds::BlockSync s;
        const std::vector<rds::Group> got = sync({bits.begin() + skip, bits.end()}, s);
        ASSERT_GE(got.size(), 4u) << skip;
        // The group the stream started in misses its first blocks; the rest is whole.
        EXPECT_EQ(std::vector<rds::Group>(got.end() - 5, got.end()), std::vector<rds::Group>(sent.begin() + 1, sent.end()))
            << skip;
    }
}

TEST(BlockSyncTest, ABlockWithAnErrorIsMarkedAndItsWordNotPassedOn)
{
    const std::vector<rds::Group> sent = sampleGroups(4);
    std::vector<std::uint8_t> bits = bitsOf(sent);
    bits[2 * 104 + 26 + 5] ^= 1;  // group 2, block B
    rds::BlockSync s;
    const std::vector<rds::Group> got = sync(bits, s);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_FALSE(got[2].valid[1]);
    EXPECT_EQ(got[2].blocks[1], 0);
    EXPECT_TRUE(got[2].valid[0] && got[2].valid[2] && got[2].valid[3]);
    EXPECT_EQ(got[3], sent[3]);
    EXPECT_EQ(s.badBlocks(), 1u);
}

// Twelve damaged blocks in a row lose the sync, at the last bit of the
// twelfth; eleven keep it, and the next group comes through.
TEST(BlockSyncTest, TheTwelfthDamagedBlockInARowLosesTheSync)
{
    for (int run : {11, 12}) {
        std::vector<std::uint8_t> bits = bitsOf(sampleGroups(8));
        const int first = 8;  // group 2, block A
        for (int b = first; b < first + run; ++b)
            bits[static_cast<std::size_t>(b * rds::blockBits + 3)] ^= 1;
        rds::BlockSync s;
        const std::size_t end = static_cast<std::size_t>((first + run) * rds::blockBits);
        std::vector<rds::Group> got = sync({bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(end) - 1}, s);
        EXPECT_TRUE(s.synced()) << run;
        s.bit(bits[end - 1]);
        EXPECT_EQ(s.synced(), run < 12) << run;
        EXPECT_EQ(s.syncsLost(), run < 12 ? 0u : 1u) << run;
        if (run < 12) {
            got = sync({bits.begin() + static_cast<std::ptrdiff_t>(end), bits.begin() + 7 * 104}, s);
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.back(), sampleGroups(8)[6]);
        }
    }
}

TEST(BlockSyncTest, NoiseLosesTheSyncAndTheSignalFindsItAgain)
{
    std::vector<std::uint8_t> bits = bitsOf(sampleGroups(3));
    std::mt19937 rng(3);
    for (int i = 0; i < 500; ++i)
        bits.push_back(rng() & 1);
    const std::vector<std::uint8_t> more = bitsOf(sampleGroups(4));
    bits.insert(bits.end(), more.begin(), more.end());
    rds::BlockSync s;
    const std::vector<rds::Group> got = sync(bits, s);
    EXPECT_GE(s.syncsLost(), 1u);
    ASSERT_GE(got.size(), 4u);
    const std::vector<rds::Group> last = sampleGroups(4);
    EXPECT_EQ(std::vector<rds::Group>(got.end() - 3, got.end()), std::vector<rds::Group>(last.begin() + 1, last.end()));
}

}  // namespace

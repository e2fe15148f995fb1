// PARMRK marks undone, and each marked byte given the LSR error bits that
// the device's error counters tell.
#include "pc/parmrkreader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Chars = std::vector<std::pair<std::uint8_t, std::uint8_t>>;  // data, LSR error bits

constexpr pc::ErrorCounts noCounters{};
constexpr pc::ErrorCounts nothingCounted{true, 0, 0, 0};
constexpr pc::ErrorCounts parityCounted{true, 1, 0, 0};
constexpr pc::ErrorCounts framingCounted{true, 0, 1, 0};
constexpr pc::ErrorCounts breakCounted{true, 0, 0, 1};
constexpr pc::ErrorCounts bothCounted{true, 1, 1, 0};

constexpr std::uint8_t parity = pc::lsrParity;
constexpr std::uint8_t framing = pc::lsrFraming;
constexpr std::uint8_t breakBits = pc::lsrBreak | pc::lsrFraming;

struct MarkCase {
    const char* name;
    Bytes raw;
    pc::ErrorCounts moved;  // over the read
    Chars chars;
};

const MarkCase markCases[] = {
    {"plain bytes", {0x41, 0x00, 0x42}, noCounters, {{0x41, 0}, {0x00, 0}, {0x42, 0}}},
    {"a literal FF", {0x41, 0xFF, 0xFF, 0x42}, noCounters, {{0x41, 0}, {0xFF, 0}, {0x42, 0}}},
    {"a parity error", {0xFF, 0x00, 0x42, 0x43}, parityCounted, {{0x42, parity}, {0x43, 0}}},
    {"a framing error", {0xFF, 0x00, 0x42, 0x43}, framingCounted, {{0x42, framing}, {0x43, 0}}},
    {"a break", {0x41, 0xFF, 0x00, 0x00}, breakCounted, {{0x41, 0}, {0x00, breakBits}}},
    {"a parity error on a 0 byte", {0xFF, 0x00, 0x00}, parityCounted, {{0x00, parity}}},
    {"a framing error on a 0 byte", {0xFF, 0x00, 0x00}, framingCounted, {{0x00, framing}}},
    {"both kinds in one read: each mark may be either",
     {0xFF, 0x00, 0x41, 0xFF, 0x00, 0x42},
     bothCounted,
     {{0x41, parity | framing}, {0x42, parity | framing}}},
    {"without counters a mark is a parity error", {0xFF, 0x00, 0x42}, noCounters, {{0x42, parity}}},
    {"without counters FF 00 00 is a break", {0xFF, 0x00, 0x00}, noCounters, {{0x00, breakBits}}},
    {"counters that did not move: as without", {0xFF, 0x00, 0x42, 0xFF, 0x00, 0x00}, nothingCounted,
     {{0x42, parity}, {0x00, breakBits}}},
    {"FF FF FF 00 FF: a literal FF, then FF with an error",
     {0xFF, 0xFF, 0xFF, 0x00, 0xFF},
     parityCounted,
     {{0xFF, 0}, {0xFF, parity}}},
    {"what a pty with PARMRK delivers for 41 FF 00 42 FF FF",
     {0x41, 0xFF, 0xFF, 0x00, 0x42, 0xFF, 0xFF, 0xFF, 0xFF},
     noCounters,
     {{0x41, 0}, {0xFF, 0}, {0x00, 0}, {0x42, 0}, {0xFF, 0}, {0xFF, 0}}},
    {"FF before anything else is data", {0xFF, 0x41}, noCounters, {{0xFF, 0}, {0x41, 0}}},
};

Chars decode(pc::ParmrkReader& reader, const Bytes& raw, std::size_t from, std::size_t to,
             const pc::ErrorCounts& moved, Chars got = {})
{
    for (std::size_t i = from; i < to; ++i)
        reader.feed(raw[i], moved, [&got](std::uint8_t d, std::uint8_t e) { got.emplace_back(d, e); });
    return got;
}

TEST(ParmrkReader, DecodesMarksSplitAnywhereAcrossReads)
{
    for (const MarkCase& c : markCases) {
        for (std::size_t split = 0; split <= c.raw.size(); ++split) {
            SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
            pc::ParmrkReader reader;
            const Chars first = decode(reader, c.raw, 0, split, c.moved);
            EXPECT_EQ(decode(reader, c.raw, split, c.raw.size(), c.moved, first), c.chars);
        }
    }
}

// The kernel counts the error when the mark goes into its buffer whole; a
// read that ends inside the mark has seen the count, the next one has not.
TEST(ParmrkReader, AMarkSplitAcrossReadsKeepsTheCountOfTheReadItBeganIn)
{
    const Bytes raw = {0xFF, 0x00, 0x42};
    for (std::size_t split : {1, 2}) {
        SCOPED_TRACE(split);
        pc::ParmrkReader reader;
        const Chars first = decode(reader, raw, 0, split, framingCounted);
        EXPECT_EQ(decode(reader, raw, split, raw.size(), nothingCounted, first), (Chars{{0x42, framing}}));
    }
}

}  // namespace

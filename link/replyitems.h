// The payload records of the coder's reply items, as the communication task
// hands them to the views in cmCommReply and cmCommExtReply notices. Item
// codes and sub-codes are noted at each record; items with one word carry a
// pointer to a std::uint16_t, items without payload a null pointer, and the
// text items (2, 22..25) a NUL-terminated char array.
#pragma once
#include <cstddef>
#include <cstdint>

// Item 1: the AF list.
struct AfListReply {
    static constexpr std::uint16_t capacity = 1024;
    std::uint16_t count;
    std::uint8_t bytes[capacity];  // the first count are valid
};

// Item 6: two words (psctl only).
struct WordPairReply {
    std::uint16_t first;
    std::uint16_t second;
};

// Item 7: the scheduled PS texts (psctl only).
struct PsTextsReply {
    static constexpr std::uint16_t capacity = 2048;
    std::uint16_t length;
    std::uint8_t bytes[capacity];  // the first length are valid
};

// Extended sub-code 3: the coder status, 16 bytes in line order (CoderStatus).
struct CoderStatusReply {
    std::uint16_t first;
    std::uint16_t second;
    std::uint32_t value;
    std::uint8_t bytes[8];
};
static_assert(sizeof(CoderStatusReply) == 16);

// Extended sub-code 11 with a non-zero count: the PS name list. rdsctl's
// entries are 9 bytes, psctl's 81 (the name and its NUL at the start). Only
// the first eight names have a place; count is the number the coder sent and
// may be larger, so a reader takes at most psNameListEntries of them.
inline constexpr std::uint16_t psNameListEntries = 8;
template <std::size_t EntrySize>
struct PsNameListReply {
    std::uint16_t count;
    char names[psNameListEntries][EntrySize];
};
using RdsPsNameList = PsNameListReply<9>;
using PsctlPsNameList = PsNameListReply<81>;

// Extended sub-code 11 with count 0: the number of RDS groups per PS change.
struct GroupsPerPsReply {
    std::uint16_t zero;
    std::uint16_t value;
};

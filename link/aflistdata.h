// AfListData: an AF list as a record, the data record of AfListView and the
// payload of the coder's AF list report (item 1), which the communication
// task hands over as an AfListReply of the same layout.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/replyitems.h"

struct AfListData {
    static constexpr std::uint16_t capacity = AfListReply::capacity;
    std::uint16_t count;              // 0..capacity
    std::uint8_t codes[capacity];     // in list order; only the first count mean anything
};

static_assert(sizeof(AfListData) == 1026);
static_assert(sizeof(AfListData) == sizeof(AfListReply) && offsetof(AfListData, codes) == offsetof(AfListReply, bytes),
              "the coder's AF list report is read as an AfListData");

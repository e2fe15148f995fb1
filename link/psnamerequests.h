// The two requests of the PS names, both item 0 with sub-code 11 (the PS
// name list):
//   PsGroupsRequest: a list length of 0, then the number of RDS groups per
//     change of the PS name: 00 00 00 0B 00 00, count (8 bytes).
//   PsListRequest: n (0..8), then n names of 8 characters, no terminators:
//     00 00 00 0B, n, the names (8 n + 6 bytes).
// Words go high byte first. Each transmit() copies what it sends before its
// frame begins, so names stored while a frame is on the wire go out whole in
// a later frame.
#pragma once
#include <cstdint>

#include "link/txrequest.h"

class PsGroupsRequest : public TxRequest {
public:
    std::uint16_t transmit(FrameChannel& channel) override;
    std::uint16_t count = 0;
};

class PsListRequest : public TxRequest {
public:
    static constexpr std::uint16_t maxNames = 8;
    std::uint16_t transmit(FrameChannel& channel) override;
    std::uint16_t count = 0;               // names to send, 0..8
    char names[maxNames][8] = {};          // blank-padded, no terminators
};

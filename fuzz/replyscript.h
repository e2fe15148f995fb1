// The reply reader's fuzz input: the coder's side of a run of exchanges.
//
//   set-up byte   bit 0: psctl's reply vocabulary (items 6, 7, 240..255 and
//                 81-byte PS name entries); bits 1..3: a CodeRequest, a
//                 ValueRequest and an ExtValueRequest queued at the start
//   answers       one for each frame the PC sends, in order; an answer is a
//                 run of segments, each a head byte, a count byte and that
//                 many bytes:
//     head bit 0    seal: the right check block follows the bytes (the
//                   running check from the PC's frame on, over every byte the
//                   coder sent in this answer), so the reader takes the item
//     head bit 1    the answer goes on with another segment
//     head bits 2-3 line error on the segment's last byte: none, parity,
//                   framing, overrun
//     head bits 4-5 the segment comes 0, 1, 2 or 8 ticks after the one before
//
// Once the script is spent the coder behaves: the end item alone after a
// poll, the acknowledgement after a command. The seed generator writes these
// scripts from the coder model's real replies.
#pragma once
#include <cstdint>
#include <vector>

namespace replyscript {

enum : std::uint8_t {
    setupPsctl = 0x01,
    setupCodeRequest = 0x02,
    setupValueRequest = 0x04,
    setupExtRequest = 0x08,

    headSeal = 0x01,
    headMore = 0x02,
    headParity = 0x04,
    headFraming = 0x08,
    headOverrun = 0x0C,
    headErrorMask = 0x0C,
    headDelayShift = 4,
};

inline constexpr std::int32_t delayTicks[4] = {0, 1, 2, 8};

// The requests the set-up byte queues, as the fuzz target builds them.
inline constexpr std::uint16_t codeRequestCode = 16, codeRequestValue = 1;      // TP on
inline constexpr std::uint16_t valueRequestCode = 3, valueRequestValue = 0x1234;  // PI
inline constexpr std::uint16_t extRequestCode = 4, extRequestValue = 3000;      // amplitude

// Appends one segment (at most 255 bytes) to a script.
inline void segment(std::vector<std::uint8_t>& script, std::uint8_t head, const std::vector<std::uint8_t>& bytes)
{
    script.push_back(head);
    script.push_back(static_cast<std::uint8_t>(bytes.size()));
    script.insert(script.end(), bytes.begin(), bytes.end());
}

}  // namespace replyscript

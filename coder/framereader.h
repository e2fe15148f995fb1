// FrameReader: the coder's receiver. Finds the PC's command frames in the
// byte stream and checks them.
//
// A frame is NOT L, L, the header check block over L, L payload bytes and the
// frame check block over L and the payload. The reader hunts for a frame start
// by sliding over the stream until two words are each other's complement and
// the second is a length it can take (1..maxPayload); the header check block
// must then match, else it hunts again. A payload whose frame check block
// does not match is dropped. A byte that came with a line error, or a pause
// of more than frameGapNs inside a frame, also drops the frame under way:
// the PC never pauses that long within a frame, so what follows belongs to a
// new one.
//
// After a frame completes, payload() holds it and check() is the running
// check over L and the payload, from which the coder's acknowledgement and
// reply check blocks continue. Both stay valid until the next byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/framecheck.h"

class FrameReader {
public:
    // The largest payload the PC ever sends: item 7 with 2048 bytes of text.
    static constexpr std::size_t maxPayload = 2052;
    static constexpr std::uint64_t frameGapNs = 500'000'000;

    enum class Result : std::uint8_t {
        none,      // nothing completed with this byte
        complete,  // a frame with a good check block ends with this byte
        bad,       // a frame ended with this byte, but its check block is wrong
    };

    Result take(std::uint8_t byte, std::uint64_t now, std::uint8_t lineStatus);
    // Forget any frame under way and hunt for the next start.
    void reset();

    const std::vector<std::uint8_t>& payload() const { return payload_; }
    const framecheck::Block& check() const { return check_; }
    // Frames dropped before their end (bad header, line error, pause).
    std::uint32_t abandoned() const { return abandoned_; }

private:
    enum class Stage : std::uint8_t { hunt, header, payload, trailer };

    void abandon();

    Stage stage_ = Stage::hunt;
    std::uint8_t window_[4]{};
    std::size_t windowFill_ = 0;
    std::uint16_t length_ = 0;
    std::size_t count_ = 0;  // bytes taken in the current stage
    framecheck::Block check_{};
    framecheck::Block received_{};
    std::vector<std::uint8_t> payload_;
    std::uint64_t lastByteAt_ = 0;
    std::uint32_t abandoned_ = 0;
};

// ClockRequest: sets the coder's real-time clock from the PC's local date and
// time (item 0, sub-code 6, seven bytes).
//
// The time is read when the frame goes out, not when the request is queued:
// a frame that the coder did not acknowledge goes again after the next poll
// with the time read anew. The seven bytes, in line order: seconds 0..59,
// minutes, hours 0..23, day of month 1..31, month (0 for January), years
// since 1900 cut to 8 bits, weekday (0 for Sunday). They stay in `bytes`
// after each transmit.
#pragma once
#include <cstdint>
#include <ctime>

#include "link/txrequest.h"

class ClockRequest : public TxRequest {
public:
    std::uint16_t transmit(FrameChannel& channel) override;

    std::uint8_t bytes[7] = {};

    // Where the PC's time comes from: std::time unless a test sets a clock.
    static std::time_t (*now)();
};

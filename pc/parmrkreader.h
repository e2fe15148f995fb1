// ParmrkReader: undoes the marks that a tty with PARMRK set (and IGNPAR,
// ISTRIP clear) puts into its input, and tells which error each mark stands
// for.
//
//   FF FF    a data byte 0xFF
//   FF 00 c  the byte c, received with a parity or framing error
//   FF 00 00 a break (or a 0 byte received with an error)
//
// A mark may be split across reads: the reader keeps its state between
// feeds, and a mark's error is told by the counters of every read it spans.
// Anything else after FF (which the kernel never produces) is taken as
// data, FF first.
//
// The mark does not say which error it was; the device's error counters
// (TIOCGICOUNT), read with the bytes, do. markErrorBits() gives the LSR bits
// of a marked byte from what the counters moved by over that read:
//
//   a break counted and c = 0        lsrBreak | lsrFraming (a UART's break is a framing error too)
//   only framing errors counted      lsrFraming
//   only parity errors counted       lsrParity
//   both counted                     lsrParity | lsrFraming: which byte had which cannot be told
//   no counters (a pty), none moved  a break when c = 0, else lsrParity
//
// Pure: nothing here touches a device or fails.
#pragma once
#include <cstdint>

#include "pc/linebackend.h"

namespace pc {

// What the device's error counters moved by over one read.
struct ErrorCounts {
    bool known = false;  // the device keeps counters
    int parity = 0;
    int frame = 0;
    int brk = 0;
};

constexpr std::uint8_t markErrorBits(std::uint8_t c, const ErrorCounts& moved)
{
    const bool parity = moved.known && moved.parity > 0;
    const bool frame = moved.known && moved.frame > 0;
    const bool brk = moved.known && moved.brk > 0;
    if (c == 0 && (brk || (!parity && !frame)))
        return lsrBreak | lsrFraming;
    if (frame && parity)
        return lsrParity | lsrFraming;
    return frame ? lsrFraming : lsrParity;
}

class ParmrkReader {
public:
    // Feeds one raw byte of a read over which the error counters moved by
    // `moved`; calls emit(data, lsrErrorBits) for each character it completes.
    template <class Emit>
    void feed(std::uint8_t b, const ErrorCounts& moved, Emit&& emit)
    {
        switch (state_) {
        case State::plain:
            if (b == 0xFF) {
                state_ = State::ff;
                markMoved_ = moved;
            } else
                emit(b, std::uint8_t{0});
            return;
        case State::ff:
            if (b == 0xFF) {
                state_ = State::plain;
                emit(std::uint8_t{0xFF}, std::uint8_t{0});
            } else if (b == 0x00) {
                state_ = State::ff00;
            } else {
                state_ = State::plain;
                emit(std::uint8_t{0xFF}, std::uint8_t{0});
                emit(b, std::uint8_t{0});
            }
            return;
        case State::ff00:
            state_ = State::plain;
            emit(b, markErrorBits(b, spanned(markMoved_, moved)));
            return;
        }
    }

    void reset() { state_ = State::plain; }

private:
    enum class State : std::uint8_t { plain, ff, ff00 };

    static constexpr ErrorCounts spanned(const ErrorCounts& a, const ErrorCounts& b)
    {
        const auto most = [](int x, int y) { return x > y ? x : y; };
        return {a.known || b.known, most(a.parity, b.parity), most(a.frame, b.frame), most(a.brk, b.brk)};
    }

    State state_ = State::plain;
    ErrorCounts markMoved_;  // over the read in which the mark began
};

}  // namespace pc

// ParmrkReader: undoes the marks that a tty with PARMRK set (and IGNPAR,
// ISTRIP clear) puts into its input.
//
//   FF FF    a data byte 0xFF
//   FF 00 c  the byte c, received with a parity or framing error
//   FF 00 00 a break
//
// A mark may be split across reads: the reader keeps its state between
// feeds. Anything else after FF (which the kernel never produces) is taken as
// data, FF first.
#pragma once
#include <cstdint>

namespace pc {

class ParmrkReader {
public:
    // What a marked byte stands for: lsrParity or lsrFraming (the tty mark
    // does not tell the two apart; the caller knows from the error counters).
    explicit ParmrkReader(std::uint8_t markError = 0x04) : markError_(markError) {}
    void setMarkError(std::uint8_t bits) { markError_ = bits; }

    // Feeds one raw byte; calls emit(data, lsrErrorBits) for each character
    // it completes.
    template <class Emit>
    void feed(std::uint8_t b, Emit&& emit)
    {
        switch (state_) {
        case State::plain:
            if (b == 0xFF)
                state_ = State::ff;
            else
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
            if (b == 0x00)
                emit(std::uint8_t{0x00}, std::uint8_t{0x10 | 0x08});  // break: also a framing error on a UART
            else
                emit(b, markError_);
            return;
        }
    }

    void reset() { state_ = State::plain; }

private:
    enum class State : std::uint8_t { plain, ff, ff00 };
    State state_ = State::plain;
    std::uint8_t markError_;
};

}  // namespace pc

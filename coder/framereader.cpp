#include "coder/framereader.h"

void FrameReader::reset()
{
    stage_ = Stage::hunt;
    windowFill_ = 0;
    count_ = 0;
}

void FrameReader::abandon()
{
    if (stage_ != Stage::hunt)
        ++abandoned_;
    reset();
}

FrameReader::Result FrameReader::take(std::uint8_t byte, std::uint64_t now, std::uint8_t lineStatus)
{
    const bool paused = now - lastByteAt_ > frameGapNs;
    lastByteAt_ = now;
    if (paused)
        abandon();  // also forgets stale bytes of a half-seen frame start
    if (lineStatus != 0) {
        // A spoilt byte can be any byte of a frame start, so hunt afresh
        // behind it.
        abandon();
        return Result::none;
    }

    switch (stage_) {
    case Stage::hunt: {
        if (windowFill_ == 4) {
            for (int i = 0; i < 3; ++i)
                window_[i] = window_[i + 1];
            windowFill_ = 3;
        }
        window_[windowFill_++] = byte;
        if (windowFill_ < 4)
            return Result::none;
        const auto complement = static_cast<std::uint16_t>(window_[0] << 8 | window_[1]);
        const auto length = static_cast<std::uint16_t>(window_[2] << 8 | window_[3]);
        if (static_cast<std::uint16_t>(~complement) != length || length == 0 || length > maxPayload)
            return Result::none;
        length_ = length;
        check_ = {};
        framecheck::enter(check_, window_[2]);
        framecheck::enter(check_, window_[3]);
        stage_ = Stage::header;
        count_ = 0;
        return Result::none;
    }
    case Stage::header:
        if (byte != check_[count_]) {
            abandon();
            return Result::none;
        }
        if (++count_ == check_.size()) {
            stage_ = Stage::payload;
            count_ = 0;
            payload_.clear();
        }
        return Result::none;
    case Stage::payload:
        payload_.push_back(byte);
        framecheck::enter(check_, byte);
        if (++count_ == length_) {
            stage_ = Stage::trailer;
            count_ = 0;
        }
        return Result::none;
    case Stage::trailer:
        received_[count_] = byte;
        if (++count_ < received_.size())
            return Result::none;
        reset();
        return received_ == check_ ? Result::complete : Result::bad;
    }
    return Result::none;
}

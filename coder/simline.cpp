#include "coder/simline.h"

#include <algorithm>
#include <limits>


namespace {

constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

std::uint64_t modelNs(std::int64_t t)
{
    return t < 0 ? 0 : static_cast<std::uint64_t>(t);
}

}  // namespace

SimLine::SimLine(CoderVariant variant, std::uint32_t seed) : model_(variant, seed) {}

std::int64_t SimLine::coderArrival() const
{
    if (!model_.hasOutput())
        return never;
    const auto notBefore = static_cast<std::int64_t>(
        std::min<std::uint64_t>(model_.output().front().notBefore, static_cast<std::uint64_t>(never - charTimeNs)));
    return std::max(notBefore, coderTxFreeAt_) + charTimeNs;
}

std::int64_t SimLine::endOfAnswerRun() const
{
    const std::deque<OutByte>& out = model_.output();
    if (out.empty())
        return never;
    std::int64_t at = coderArrival();
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (static_cast<std::int64_t>(std::min<std::uint64_t>(out[i].notBefore, never)) > at)
            break;  // a pause on the line: wake for what came before it
        at += charTimeNs;
    }
    return at;
}

void SimLine::advance(std::int64_t now)
{
    // The two directions in time order: a PC character that completes before
    // the coder's next one takes the line back from the coder.
    for (;;) {
        const std::int64_t fromPc = toCoder_.empty() ? never : toCoder_.front().at;
        const std::int64_t fromCoder = coderArrival();
        if (std::min(fromPc, fromCoder) > now)
            break;
        if (fromPc <= fromCoder) {
            const InFlight c = toCoder_.front();
            toCoder_.pop_front();
            modelTime_ = std::max(modelTime_, c.at);
            model_.receive(c.value, modelNs(modelTime_), c.errors);
        } else {
            const OutByte o = model_.popOutput();
            coderTxFreeAt_ = fromCoder;
            std::uint8_t errors = o.lineStatus & pc::lsrErrorBits;
            if (!formatOk_)
                errors |= pc::lsrFraming;
            toPc_.push_back({o.value, errors, fromCoder});
            ++bytesToPc_;
        }
    }
    modelTime_ = std::max(modelTime_, now);
    // Every call into pc/ comes through here: wake the model only when its
    // clock has something to do.
    if (modelNs(modelTime_) >= model_.nextTickAt() || !modelStarted_) {
        model_.tick(modelNs(modelTime_));
        modelStarted_ = true;
    }
}

void SimLine::service(std::int64_t nowNs)
{
    now_ = nowNs;
    advance(nowNs);
}

void SimLine::setFormat(const pc::LineFormat& f)
{
    formatOk_ = f.baud == 9600 && f.dataBits == 8 && f.parity == pc::Parity::even && f.stopBits == 2 && !f.breakOn;
}

void SimLine::setModemControl(bool /*dtr*/, bool rts)
{
    const bool rising = rts && !rts_;
    rts_ = rts;
    if (!rising)
        return;
    advance(now_);
    // What arrived before the turn is what the driver's turn to sending
    // empties its buffer of; what is still unsent the model drops.
    toPc_.clear();
    model_.pcTurnedToTransmit(modelNs(modelTime_));
}

bool SimLine::receive(std::uint8_t& data, std::uint8_t& errors)
{
    if (toPc_.empty())
        return false;
    data = toPc_.front().value;
    errors = toPc_.front().errors;
    toPc_.pop_front();
    return true;
}

bool SimLine::transmitterReady()
{
    // The holding register is free once the last character has moved on
    // into the shift register, one character time before it is complete.
    return now_ >= pcTxFreeAt_ - charTimeNs;
}

bool SimLine::transmitterEmpty()
{
    return now_ >= pcTxFreeAt_;
}

void SimLine::transmit(std::uint8_t byte)
{
    pcTxFreeAt_ = std::max(now_, pcTxFreeAt_) + charTimeNs;
    toCoder_.push_back({byte, static_cast<std::uint8_t>(formatOk_ ? 0 : pc::lsrFraming), pcTxFreeAt_});
    ++bytesFromPc_;
}

pc::TIdleWaitInfo SimLine::idleWait()
{
    const std::int64_t now = now_;
    std::int64_t next = std::min(toCoder_.empty() ? never : toCoder_.front().at, endOfAnswerRun());
    if (now < pcTxFreeAt_ - charTimeNs)
        next = std::min(next, pcTxFreeAt_ - charTimeNs);
    else if (now < pcTxFreeAt_)
        next = std::min(next, pcTxFreeAt_);
    next = std::min(next, static_cast<std::int64_t>(std::min<std::uint64_t>(model_.nextTickAt(), never)));
    return {-1, next == never ? -1 : next};
}

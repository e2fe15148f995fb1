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

SimLine::SimLine(CoderVariant variant, std::uint32_t seed, unsigned txQueueDepth)
    : model_(variant, seed), txQueueDepth_(txQueueDepth > 0 ? txQueueDepth : 1)
{
}

std::int64_t SimLine::coderArrival() const
{
    if (!model_.hasOutput())
        return never;
    const auto notBefore = static_cast<std::int64_t>(
        std::min<std::uint64_t>(model_.output().front().notBefore, static_cast<std::uint64_t>(never - charTimeNs)));
    return std::max(notBefore, coderTxFreeAt_) + charTimeNs;
}

std::int64_t SimLine::arrivalOf(unsigned k) const
{
    unsigned n = 0;
    std::int64_t last = never;
    for (const InFlight& c : toPc_) {
        last = c.at;
        if (++n == k)
            return last;
    }
    std::int64_t free = coderTxFreeAt_;
    for (const OutByte& o : model_.output()) {
        const auto notBefore =
            static_cast<std::int64_t>(std::min<std::uint64_t>(o.notBefore, static_cast<std::uint64_t>(never - charTimeNs)));
        // A pause on the line: wake for what comes before it, so that the
        // driver's time-out for the late one counts from there, as it would
        // had it taken each character as it came.
        if (n > 0 && notBefore > free)
            return last;
        free = std::max(notBefore, free) + charTimeNs;
        last = free;
        if (++n == k)
            return last;
    }
    // The PC's frame is still on the wire: the coder answers after its last
    // character at the earliest.
    if (!toCoder_.empty())
        return std::max(toCoder_.back().at, last == never ? 0 : last) + static_cast<std::int64_t>(k - n) * charTimeNs;
    return last;
}

void SimLine::advance(std::int64_t now)
{
    // Most calls into pc/ come between the line's events: nothing to hand
    // over, nothing for the model's clock.
    if (now < nextDue_) {
        modelTime_ = std::max(modelTime_, now);
        return;
    }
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
            if (onCharacter)
                onCharacter(true, c.value, c.at);
            model_.receive(c.value, modelNs(modelTime_), c.errors);
            nextTickKnown_ = false;
        } else {
            const OutByte o = model_.popOutput();
            coderTxFreeAt_ = fromCoder;
            std::uint8_t errors = o.lineStatus & pc::lsrErrorBits;
            if (!formatOk_)
                errors |= pc::lsrFraming;
            toPc_.push_back({o.value, errors, fromCoder});
            ++bytesToPc_;
            if (onCharacter)
                onCharacter(false, o.value, fromCoder);
        }
    }
    modelTime_ = std::max(modelTime_, now);
    // Every call into pc/ comes through here: wake the model only when its
    // clock has something to do. When that is changes only with what the
    // model was given, and asking is not free (it looks at what is on the
    // air), so it is asked again only then.
    if (!nextTickKnown_) {
        nextTick_ = model_.nextTickAt();
        nextTickKnown_ = true;
    }
    if (modelNs(modelTime_) >= nextTick_ || !modelStarted_) {
        model_.tick(modelNs(modelTime_));
        modelStarted_ = true;
        nextTick_ = model_.nextTickAt();
    }
    const std::int64_t fromPc = toCoder_.empty() ? never : toCoder_.front().at;
    nextDue_ = std::min({fromPc, coderArrival(),
                         static_cast<std::int64_t>(std::min<std::uint64_t>(nextTick_, static_cast<std::uint64_t>(never)))});
    setServiceDue(nextDue_);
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
    nextTickKnown_ = false;
    nextDue_ = std::numeric_limits<std::int64_t>::min();
    setServiceDue(nextDue_);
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
    // Room in the queue: at most txQueueDepth characters wait behind the
    // one in the shift register (with a depth of 1, the holding register is
    // free once the last character has moved on into the shift register).
    return pcTxFreeAt_ - now_ <= static_cast<std::int64_t>(txQueueDepth_) * charTimeNs;
}

bool SimLine::transmitterEmpty()
{
    return now_ >= pcTxFreeAt_;
}

std::size_t SimLine::transmitterRoom()
{
    // As many as keep transmitterReady() true, each one character time
    // behind the one before.
    const std::int64_t busy = std::max<std::int64_t>(pcTxFreeAt_ - now_, 0);
    const std::int64_t limit = static_cast<std::int64_t>(txQueueDepth_) * charTimeNs;
    if (busy > limit)
        return 0;
    return static_cast<std::size_t>((limit - busy) / charTimeNs) + 1;
}

void SimLine::transmit(std::uint8_t byte)
{
    pcTxFreeAt_ = std::max(now_, pcTxFreeAt_) + charTimeNs;
    toCoder_.push_back({byte, static_cast<std::uint8_t>(formatOk_ ? 0 : pc::lsrFraming), pcTxFreeAt_});
    nextDue_ = std::min(nextDue_, pcTxFreeAt_);
    setServiceDue(nextDue_);
    ++bytesFromPc_;
}

pc::TIdleWaitInfo SimLine::idleWait(const pc::DriverWait& driver)
{
    std::int64_t next = never;
    if (driver.listening) {
        next = arrivalOf(std::max(driver.characters, 1u));
        if (driver.giveUpNs >= 0)
            next = std::min(next, driver.giveUpNs);
    } else if (!transmitterReady()) {
        // Wake when half the queue is free, to hand over the next run.
        const auto half = static_cast<std::int64_t>(std::max(txQueueDepth_ / 2, 1u));
        next = pcTxFreeAt_ - half * charTimeNs;
    }
    return {-1, next == never ? -1 : next};
}

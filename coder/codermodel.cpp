#include "coder/codermodel.h"

#include <algorithm>

#include "coder/commandapplier.h"
#include "coder/replybuilder.h"
#include "link/itemcodes.h"
#include "link/replyitems.h"

namespace {

constexpr std::uint64_t secondNs = 1'000'000'000;

// The item code that opens an unknownItem reply: 8 lies in the first gap of
// the item table.
constexpr std::uint16_t unknownItemCode = 8;

}  // namespace

CoderModel::CoderModel(CoderVariant variant, std::uint32_t seed)
    : variant_(variant), rng_(seed)
{
    state_.restartPs(variant_);
}

void CoderModel::start(std::uint64_t now)
{
    if (started_)
        return;
    started_ = true;
    secondAt_ = now;
    onAir_.start(now);
}

void CoderModel::tick(std::uint64_t now)
{
    start(now);
    // The groups first: each reads the RTC as it stood at its start.
    if (onAir_.advance(now, state_, variant_, secondAt_))
        markChanged(Report::currentPs);
    if (now - secondAt_ >= secondNs) {
        const std::uint64_t seconds = (now - secondAt_) / secondNs;
        secondAt_ += seconds * secondNs;
        state_.clock.advance(static_cast<std::uint32_t>(std::min<std::uint64_t>(seconds, 0xFFFFFFFF)));
        markChanged(Report::status);
    }
}

std::uint64_t CoderModel::nextTickAt() const
{
    std::uint64_t next = secondAt_ + secondNs;
    if (const std::optional<std::uint64_t> ps = onAir_.nextPsChangeAt(state_, variant_))
        next = std::min(next, *ps);
    return next;
}

OutByte CoderModel::popOutput()
{
    const OutByte b = output_.front();
    output_.pop_front();
    return b;
}

void CoderModel::pcTurnedToTransmit(std::uint64_t now)
{
    tick(now);
    output_.clear();
    reader_.reset();
}

void CoderModel::receive(std::uint8_t byte, std::uint64_t now, std::uint8_t lineStatus)
{
    tick(now);
    output_.clear();  // the PC has the line: whatever was not sent is lost
    switch (reader_.take(byte, now, lineStatus)) {
    case FrameReader::Result::none:
        break;
    case FrameReader::Result::bad:
        ++counters_.badFrames;
        break;
    case FrameReader::Result::complete:
        frameComplete(now);
        break;
    }
}

bool CoderModel::fires(Fault f)
{
    FaultTrigger& t = faults_[f];
    bool fired = false;
    if (t.once) {
        t.once = false;
        fired = true;
    }
    // Draw only for a rate: the generator's sequence then depends only on
    // the faults that are configured, and a given seed repeats a run.
    if (t.rate > 0 && rng_() / 4294967296.0 < t.rate)
        fired = true;
    if (fired)
        ++counters_.faults[static_cast<std::size_t>(f)];
    return fired;
}

void CoderModel::frameComplete(std::uint64_t now)
{
    ReportSet set;
    const CoderClock clockBefore = state_.clock;
    const CommandOutcome outcome = applyCommand(reader_.payload(), variant_, state_, set);
    changed_ |= set;
    if (set.test(reportIndex(Report::psList)) || set.test(reportIndex(Report::scheduleList)))
        onAir_.restartPs();  // a new sequence gets its first field's full time
    if (state_.clock != clockBefore)
        secondAt_ = now;  // a clock that is set starts its second there

    std::vector<std::uint8_t> bytes;
    if (outcome.kind != CommandKind::poll) {
        ++counters_.commands;
        lastCommand_ = reader_.payload();
        if (outcome.kind == CommandKind::ignored)
            ++counters_.ignored;
        const framecheck::Block& ack = reader_.check();
        bytes.assign(ack.begin(), ack.end());
        if (fires(Fault::wrongAck))
            bytes[rng_() % bytes.size()] ^= static_cast<std::uint8_t>(1 + rng_() % 255);
        queueAnswer(std::move(bytes), now);
        return;
    }

    ++counters_.polls;
    counters_.lastLinkState = outcome.linkState;
    ++(outcome.linkState == 1 ? counters_.pollsState1 : counters_.pollsState2);
    ReplyBuilder reply(reader_.check(), bytes);
    // A faulty item opens the sequence, so that the PC meets it first.
    if (fires(Fault::unknownItem)) {
        reply.word(unknownItemCode);
        reply.endItem();
    }
    if (fires(Fault::oversizedLength)) {
        reply.word(item::afList);
        reply.word(AfListReply::capacity + 1);
        reply.endItem();
    }
    const ReportSet all = allReports(variant_);
    reply.sequence(outcome.linkState == 2 ? all : (changed_ | alwaysReported) & all, state_, variant_);
    changed_.reset();
    queueAnswer(std::move(bytes), now);
}

// The faults that may strike any answer, acknowledgement or reply.
void CoderModel::queueAnswer(std::vector<std::uint8_t> bytes, std::uint64_t now)
{
    const bool silence = fires(Fault::silence);
    const bool garbage = fires(Fault::garbage);
    const bool corrupt = fires(Fault::corruptByte);
    const bool parity = fires(Fault::parityError);
    const bool framing = fires(Fault::framingError);
    const bool slow = fires(Fault::slowByte);
    if (silence)
        return;
    if (garbage) {
        bytes.resize(1 + rng_() % 64);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(rng_());
    }

    const std::size_t first = output_.size();
    for (std::uint8_t b : bytes)
        output_.push_back({b, 0, now});
    const std::size_t n = bytes.size();
    auto pick = [&] { return first + rng_() % n; };
    if (corrupt)
        output_[pick()].value ^= static_cast<std::uint8_t>(1 + rng_() % 255);
    if (parity)
        output_[pick()].lineStatus |= lineParityError;
    if (framing)
        output_[pick()].lineStatus |= lineFramingError;
    if (slow) {
        const std::size_t k = pick();
        output_[k].notBefore = now + (k - first) * charTimeNs + faults_.slowDelayNs;
        for (std::size_t i = k + 1; i < output_.size(); ++i)
            output_[i].notBefore = output_[k].notBefore;
    }
}

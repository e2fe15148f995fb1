#include "coder/onair.h"

#include <algorithm>

#include "link/itemcodes.h"
#include "rds/groupclock.h"
#include "rds/rdscharset.h"

rds::RdsState rdsStateOf(const CoderState& s, const std::vector<PsName>& fields, const CoderClock& clock, int ns)
{
    rds::RdsState r;
    r.pi = s.pi;
    r.pty = s.pty & 0x1F;
    r.tp = s.tp;
    r.ta = s.ta;
    r.music = s.music;
    r.di = s.di & 0x0F;
    r.psFields.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::copy(fields[i].begin(), fields[i].end(), r.psFields[i].begin());
        rds::cp437ToRdsText(r.psFields[i].data(), r.psFields[i].size());
    }
    r.psGroups = s.psGroups;
    r.afCodes = s.afCodes;
    r.radioText = s.abFlag ? s.textB : s.textA;
    rds::cp437ToRdsText(r.radioText);
    r.clockValid = s.clockSet && clock.valid();
    r.clock = {1900 + clock.year, clock.month + 1, clock.day, clock.hours, clock.minutes, clock.seconds, ns};
    r.localOffset = s.localTime;
    return r;
}

rds::SignalSettings signalSettingsOf(const CoderState& s)
{
    rds::SignalSettings r;
    r.amplitude = s.amplitude;
    r.phase = s.phase;
    switch (s.testSignal) {
    case itemvalue::test00:
        r.test = rds::TestPattern::zeros;
        break;
    case itemvalue::test11:
        r.test = rds::TestPattern::ones;
        break;
    case itemvalue::test01:
        r.test = rds::TestPattern::alternating;
        break;
    default:
        r.test = rds::TestPattern::none;
        break;
    }
    return r;
}

void OnAir::start(std::uint64_t now)
{
    if (started_)
        return;
    started_ = true;
    startAt_ = now;
}

std::uint64_t OnAir::nextGroupAt() const { return startAt_ + rds::groupStartNs(encoder_.groupsSent()); }

bool OnAir::advance(std::uint64_t now, CoderState& state, CoderVariant variant, std::uint64_t secondAt)
{
    if (!started_)
        return false;
    bool moved = false;
    const std::uint64_t due = now >= startAt_ ? rds::groupsBegunBy(now - startAt_) : 0;
    const std::uint64_t heardFrom = due > maxBacklog ? due - maxBacklog : 0;
    while (nextGroupAt() <= now) {
        const std::uint64_t at = nextGroupAt();
        CoderClock clock = state.clock;
        int ns = 0;
        if (clock.valid() && at > secondAt) {
            clock.advance(static_cast<std::uint32_t>((at - secondAt) / 1'000'000'000));
            ns = static_cast<int>((at - secondAt) % 1'000'000'000);
        }
        const std::vector<PsName> fields = state.psSequence(variant);
        const rds::RdsState r = rdsStateOf(state, fields, clock, ns);
        const std::uint64_t index = encoder_.groupsSent();
        const rds::Group g = encoder_.next(r);
        // The coder reports the field the encoder put on the air, as the PC
        // sent it.
        if (!fields.empty()) {
            const PsName& name = fields[encoder_.psIndex()];
            moved |= name != state.currentPs;
            state.currentPs = name;
            state.psIndex = encoder_.psIndex();
        }
        if (listener_ && index >= heardFrom)
            listener_({g, signalSettingsOf(state), at, index});
    }
    return moved;
}

std::optional<std::uint64_t> OnAir::nextPsChangeAt(const CoderState& state, CoderVariant variant) const
{
    if (!started_)
        return std::nullopt;
    const long before = encoder_.groupsBeforePsChange(rdsStateOf(state, state.psSequence(variant), state.clock, 0));
    if (before < 0)
        return std::nullopt;
    return startAt_ + rds::groupStartNs(encoder_.groupsSent() + static_cast<std::uint64_t>(before));
}

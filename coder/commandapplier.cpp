#include "coder/commandapplier.h"

#include <cstddef>

#include "link/itemcodes.h"
#include "link/replyitems.h"

namespace {

std::uint16_t wordAt(const std::vector<std::uint8_t>& p, std::size_t i)
{
    return static_cast<std::uint16_t>(p[i] << 8 | p[i + 1]);
}

constexpr CommandOutcome applied{CommandKind::applied, 0};
constexpr CommandOutcome ignored{CommandKind::ignored, 0};

void mark(ReportSet& changed, Report r) { changed.set(reportIndex(r)); }

// The PS sequence changed: start it again from its first field.
void restartPs(CoderState& state, CoderVariant variant, ReportSet& changed)
{
    if (state.restartPs(variant))
        mark(changed, Report::currentPs);
}

// Item 0 with a value (L = 4): a poll or a test code.
CommandOutcome itemZeroValue(std::uint16_t value, CoderState& state, ReportSet& changed)
{
    if (value == itemvalue::linkOk || value == itemvalue::linkRestart)
        return {CommandKind::poll, value};
    if (value < itemvalue::test00 || value > itemvalue::endTest)
        return ignored;
    // "Test00", "Test11", "Test01": the coder sends the test pattern and says
    // so in its status; End test stops it.
    state.testSignal = value == itemvalue::endTest ? 0 : value;
    mark(changed, Report::status);
    return applied;
}

CommandOutcome extended(const std::vector<std::uint8_t>& p, CoderVariant variant,
                        CoderState& state, ReportSet& changed)
{
    const std::uint16_t sub = wordAt(p, 2);
    const std::size_t size = p.size();
    if ((sub == subcode::amplitude || sub == subcode::phase) && size == 6) {
        (sub == subcode::amplitude ? state.amplitude : state.phase) = wordAt(p, 4);
        mark(changed, sub == subcode::amplitude ? Report::amplitude : Report::phase);
        return applied;
    }
    if (sub == subcode::clock && size == 11) {
        CoderClock c;
        c.seconds = p[4];
        c.minutes = p[5];
        c.hours = p[6];
        c.day = p[7];
        c.month = p[8];
        c.year = p[9];
        if (!c.valid())
            return ignored;
        c.advance(0);  // the weekday follows from the date, whatever was sent
        state.clock = c;
        state.clockSet = true;
        mark(changed, Report::status);
        return applied;
    }
    if (sub == subcode::psNames && size >= 6) {
        const std::uint16_t n = wordAt(p, 4);
        if (n == 0 && size == 8) {
            state.psGroups = wordAt(p, 6);
            mark(changed, Report::psGroups);
            return applied;
        }
        // The PC's PS window has eight rows, and its reply reader keeps eight.
        if (n == 0 || n > 8 || size != 6 + 8u * n)
            return ignored;
        state.psNames.assign(n, PsName{});
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < 8; ++k)
                state.psNames[i][k] = p[6 + 8 * i + k];
        mark(changed, Report::psList);
        restartPs(state, variant, changed);
        return applied;
    }
    return ignored;
}

}  // namespace

CommandOutcome applyCommand(const std::vector<std::uint8_t>& p, CoderVariant variant,
                            CoderState& state, ReportSet& changed)
{
    if (p.size() < 2)
        return ignored;
    const std::uint16_t code = wordAt(p, 0);
    const std::size_t size = p.size();

    if (size == 2) {
        // Codes that carry their value in their low bits.
        if (item::flagRange.contains(code)) {
            const bool on = code & 1;
            if (item::tpRange.contains(code)) {
                state.tp = on;
                mark(changed, Report::tp);
            } else if (item::taRange.contains(code)) {
                state.ta = on;
                mark(changed, Report::ta);
            } else {
                state.music = on;
                mark(changed, Report::musicSpeech);
            }
            return applied;
        }
        if (item::abFlagRange.contains(code)) {
            state.abFlag = code & 1;
            mark(changed, Report::abFlag);
            return applied;
        }
        if (item::decoderInfoRange.contains(code)) {
            state.di = code & 0x0F;
            mark(changed, Report::di);
            return applied;
        }
        if (item::ptyRange.contains(code)) {
            state.pty = code & 0x1F;
            mark(changed, Report::pty);
            return applied;
        }
        return ignored;
    }
    if (size < 4)
        return ignored;

    switch (code) {
    case item::extended:
        return size == 4 ? itemZeroValue(wordAt(p, 2), state, changed)
                         : extended(p, variant, state, changed);
    case item::afList: {
        const std::uint16_t n = wordAt(p, 2);
        if (n > AfListReply::capacity || size != 4u + n)
            return ignored;
        state.afCodes.assign(p.begin() + 4, p.end());
        mark(changed, Report::afList);
        return applied;
    }
    case item::pi:
    case item::localTimeDiff:
        if (size != 4)
            return ignored;
        if (code == item::pi)
            state.pi = wordAt(p, 2);
        else
            state.localTime = static_cast<std::int16_t>(wordAt(p, 2));
        mark(changed, code == item::pi ? Report::pi : Report::localTime);
        return applied;
    case item::psTexts: {
        const std::uint16_t n = wordAt(p, 2);
        if (variant != CoderVariant::q47vrt2 || n > PsTextsReply::capacity || size != 4u + n)
            return ignored;
        state.scheduleTexts.assign(p.begin() + 4, p.end());
        mark(changed, Report::scheduleList);
        mark(changed, Report::scheduleInfo);
        restartPs(state, variant, changed);
        return applied;
    }
    case item::textA32:
    case item::textB32:
    case item::textA64:
    case item::textB64: {
        const std::size_t n = code < item::textA64 ? 32 : 64;
        if (size != 2 + n)
            return ignored;
        (code & 1 ? state.textB : state.textA).assign(p.begin() + 2, p.end());
        mark(changed, code & 1 ? Report::textB : Report::textA);
        return applied;
    }
    default:
        return ignored;
    }
}

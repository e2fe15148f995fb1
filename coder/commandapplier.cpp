#include "coder/commandapplier.h"

#include <cstddef>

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
    if (value == 1 || value == 2)
        return {CommandKind::poll, value};
    if (value < 7 || value > 10)
        return ignored;
    // 7 "Test00", 8 "Test11", 9 "Test01": the coder sends the test pattern
    // and says so in its status; 10 ends the test.
    state.testSignal = value == 10 ? 0 : value;
    mark(changed, Report::status);
    return applied;
}

CommandOutcome extended(const std::vector<std::uint8_t>& p, CoderVariant variant,
                        CoderState& state, ReportSet& changed)
{
    const std::uint16_t sub = wordAt(p, 2);
    const std::size_t size = p.size();
    if ((sub == 4 || sub == 5) && size == 6) {
        (sub == 4 ? state.amplitude : state.phase) = wordAt(p, 4);
        mark(changed, sub == 4 ? Report::amplitude : Report::phase);
        return applied;
    }
    if (sub == 6 && size == 11) {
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
        mark(changed, Report::status);
        return applied;
    }
    if (sub == 11 && size >= 6) {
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
        if (code >= 16 && code <= 21) {
            const bool on = code & 1;
            switch (code >> 1) {
            case 8: state.tp = on; mark(changed, Report::tp); break;
            case 9: state.ta = on; mark(changed, Report::ta); break;
            default: state.music = on; mark(changed, Report::musicSpeech); break;
            }
            return applied;
        }
        if (code == 26 || code == 27) {
            state.abFlag = code & 1;
            mark(changed, Report::abFlag);
            return applied;
        }
        if (code >= 160 && code <= 175) {
            state.di = code & 0x0F;
            mark(changed, Report::di);
            return applied;
        }
        if (code >= 256 && code <= 287) {
            state.pty = code & 0x1F;
            mark(changed, Report::pty);
            return applied;
        }
        return ignored;
    }
    if (size < 4)
        return ignored;

    switch (code) {
    case 0:
        return size == 4 ? itemZeroValue(wordAt(p, 2), state, changed)
                         : extended(p, variant, state, changed);
    case 1: {
        const std::uint16_t n = wordAt(p, 2);
        if (n > 1024 || size != 4u + n)
            return ignored;
        state.afCodes.assign(p.begin() + 4, p.end());
        mark(changed, Report::afList);
        return applied;
    }
    case 3:
    case 4:
        if (size != 4)
            return ignored;
        if (code == 3)
            state.pi = wordAt(p, 2);
        else
            state.localTime = static_cast<std::int16_t>(wordAt(p, 2));
        mark(changed, code == 3 ? Report::pi : Report::localTime);
        return applied;
    case 7: {
        const std::uint16_t n = wordAt(p, 2);
        if (variant != CoderVariant::q47vrt2 || n > 2048 || size != 4u + n)
            return ignored;
        state.scheduleTexts.assign(p.begin() + 4, p.end());
        mark(changed, Report::scheduleList);
        mark(changed, Report::scheduleInfo);
        restartPs(state, variant, changed);
        return applied;
    }
    case 22:
    case 23:
    case 24:
    case 25: {
        const std::size_t n = code < 24 ? 32 : 64;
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

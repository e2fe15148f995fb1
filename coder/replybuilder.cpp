#include "coder/replybuilder.h"

#include <algorithm>
#include <initializer_list>

#include "link/itemcodes.h"
#include "link/replyitems.h"

namespace {

bool vrt2Only(Report r)
{
    return r == Report::scheduleInfo || r == Report::scheduleList || r == Report::registers;
}

}  // namespace

ReportSet allReports(CoderVariant variant)
{
    ReportSet all;
    for (std::size_t i = 0; i < reportCount; ++i)
        if (variant == CoderVariant::q47vrt2 || !vrt2Only(static_cast<Report>(i)))
            all.set(i);
    return all;
}

void ReplyBuilder::byte(std::uint8_t b)
{
    out_.push_back(b);
    framecheck::enter(check_, b);
}

void ReplyBuilder::word(std::uint16_t w)
{
    byte(static_cast<std::uint8_t>(w >> 8));
    byte(static_cast<std::uint8_t>(w));
}

void ReplyBuilder::longWord(std::uint32_t v)
{
    word(static_cast<std::uint16_t>(v >> 16));
    word(static_cast<std::uint16_t>(v));
}

void ReplyBuilder::endItem()
{
    out_.insert(out_.end(), check_.begin(), check_.end());
}

void ReplyBuilder::report(Report r, const CoderState& s, CoderVariant variant)
{
    if (variant == CoderVariant::q47 && vrt2Only(r))
        return;
    if (r == Report::psList && s.psNames.empty())
        return;
    switch (r) {
    case Report::pi:
        word(item::pi);
        word(s.pi);
        break;
    case Report::tp:
        word(item::tp | s.tp);
        break;
    case Report::ta:
        word(item::ta | s.ta);
        break;
    case Report::musicSpeech:
        word(item::musicSpeech | s.music);
        break;
    case Report::pty:
        word(static_cast<std::uint16_t>(item::pty | (s.pty & 0x1F)));
        break;
    case Report::di:
        word(static_cast<std::uint16_t>(item::decoderInfo | (s.di & 0x0F)));
        break;
    case Report::localTime:
        word(item::localTimeDiff);
        word(static_cast<std::uint16_t>(s.localTime));
        break;
    case Report::afList:
        // The bounds hold also for a state edited by hand: a report that
        // overruns the PC's buffers is the oversizedLength fault's job.
        countedBytes(item::afList, s.afCodes, AfListReply::capacity);
        break;
    case Report::textA:
    case Report::textB:
        radiotextItem(r == Report::textB ? s.textB : s.textA, r == Report::textB);
        break;
    case Report::abFlag:
        word(item::abFlag | s.abFlag);
        break;
    case Report::psList:
        psNamesItem(s);
        break;
    case Report::psGroups:
        word(item::extended);
        word(subcode::psNames);
        word(0);
        word(s.psGroups);
        break;
    case Report::currentPs:
        word(item::psOnAir);
        bytes(s.currentPs);
        break;
    case Report::amplitude:
    case Report::phase:
        word(item::extended);
        word(r == Report::amplitude ? subcode::amplitude : subcode::phase);
        word(r == Report::amplitude ? s.amplitude : s.phase);
        break;
    case Report::status:
        statusItem(s);
        break;
    case Report::scheduleInfo:
        word(item::scheduleInfo);
        word(s.scheduleTextCount());
        word(static_cast<std::uint16_t>(s.psSequence(variant).size()));
        break;
    case Report::scheduleList:
        countedBytes(item::psTexts, s.scheduleTexts, PsTextsReply::capacity);
        break;
    case Report::registers:
        registerItems(s);
        break;
    }
    endItem();
}

// The item code, the count of bytes (at most most), then those bytes.
void ReplyBuilder::countedBytes(std::uint16_t code, const std::vector<std::uint8_t>& v, std::size_t most)
{
    const std::size_t n = std::min<std::size_t>(v.size(), most);
    word(code);
    word(static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        byte(v[i]);
}

// Radiotext goes out as 32 characters or, when it is longer, as 64, padded
// with spaces.
void ReplyBuilder::radiotextItem(std::string text, bool isB)
{
    text.resize(text.size() <= 32 ? 32 : 64, ' ');
    word(static_cast<std::uint16_t>((text.size() == 32 ? item::textA32 : item::textA64) + isB));
    bytes(text);
}

// At most 8 names.
void ReplyBuilder::psNamesItem(const CoderState& s)
{
    word(item::extended);
    word(subcode::psNames);
    word(static_cast<std::uint16_t>(std::min<std::size_t>(s.psNames.size(), 8)));
    for (std::size_t i = 0; i < s.psNames.size() && i < 8; ++i)
        bytes(s.psNames[i]);
}

void ReplyBuilder::statusItem(const CoderState& s)
{
    word(item::extended);
    word(subcode::coderStatus);
    word(s.unlockCount);
    word(s.tpuDifference);
    longWord(s.dspReboots);
    byte(static_cast<std::uint8_t>(s.dspRunning | s.externalSync << 1 | (s.testSignal != 0) << 2));
    const CoderClock& c = s.clock;
    for (std::uint8_t b : {c.seconds, c.minutes, c.hours, c.day, c.month, c.year, c.weekday})
        byte(b);
}

// Items 240..255 are separate items, one word each; report closes the last.
void ReplyBuilder::registerItems(const CoderState& s)
{
    for (std::size_t i = 0; i < s.registers.size(); ++i) {
        word(static_cast<std::uint16_t>(item::registers + i));
        word(s.registers[i]);
        if (i + 1 < s.registers.size())
            endItem();
    }
}

void ReplyBuilder::sequence(const ReportSet& reports, const CoderState& state, CoderVariant variant)
{
    for (std::size_t i = 0; i < reportCount; ++i)
        if (reports.test(i))
            report(static_cast<Report>(i), state, variant);
    word(item::extended);
    word(subcode::end);
    endItem();
}

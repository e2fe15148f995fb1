/*
 * Keeps the last value of each item the link reports and turns it into KEY=VALUE text. A broadcast
 * enters at hear(), which splits it by command: replies go to reply() or extReply(), which copy
 * the payload into an optional field, while link states, health and errors go into plain members.
 * Only then does tell() run, so a listener that asks for a value inside heard() gets the new one.
 * value() formats one field, an unset optional meaning not reported, and all() runs it over
 * keys(). link() works from the plain members and needs the caller's time from the same clock as
 * pc::nowNs().
 */
#include "control/coderreadback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "control/commandvalues.h"
#include "link/codervalues.h"
#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/itemcodes.h"
#include "pc/platform.h"

namespace {

// The status record's flags and clock bytes (CoderStatusReply::bytes), as
// the Hardware window reads them.
enum : std::uint8_t { flagDspRunning = 0x01, flagExternalSync = 0x02, flagTestMode = 0x04 };
enum { byteFlags = 0, byteSeconds, byteMinutes, byteHours, byteDay, byteMonth, byteYear };

std::string statusText(const CoderStatusReply& s)
{
    const std::uint8_t flags = s.bytes[byteFlags];
    // The running bit is tested first, so test mode shows only while it is set: flags 0x05 give
    // "test mode, ext. sync off", flags 0x04 give "DSP dead, ext. sync off".
    std::string t = (flags & flagDspRunning) == 0 ? "DSP dead" : (flags & flagTestMode) ? "test mode" : "DSP OK";
    t += (flags & flagExternalSync) ? ", ext. sync on" : ", ext. sync off";
    t += ", DSP reboots " + std::to_string(s.value);
    t += ", TPU diff " + std::to_string(s.second) + ", unlock " + std::to_string(s.first);
    return t;
}

std::string clockText(const CoderStatusReply& s)
{
    char text[40];
    // The year byte counts from 1900 and the month byte from 0, so 126 and 0 print as 2026-01.
    // Nothing is range checked: even with every byte at 255 the text is 24 characters and fits the
    // buffer.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1900u + s.bytes[byteYear],
                  s.bytes[byteMonth] + 1u, unsigned{s.bytes[byteDay]}, unsigned{s.bytes[byteHours]},
                  unsigned{s.bytes[byteMinutes]}, unsigned{s.bytes[byteSeconds]});
    return text;
}

// Copies the bytes out instead of casting the pointer, so the payload need not be aligned for T. T
// must be trivially copyable, and data must be non-null with at least sizeof(T) bytes behind it.
template <class T>
T read(const void* data)
{
    T v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

}  // namespace

const std::vector<std::string>& CoderReadback::keys()
{
    static const std::vector<std::string> k = {
        "PI",  "PS1", "PS2",    "PS3", "PS4", "PS5", "PS6", "PS7", "PS8", "PSON", "PSGROUPS", "PSNOW", "RT", "RTB",
        "RTFLAG", "PTY", "TA", "TP", "MS",  "DI",  "AF",  "LTD", "AMP", "PHASE", "STATUS", "TIME",
    };
    return k;
}

void CoderReadback::hear(std::uint16_t command, void* info)
{
    // This command has to be handled before the cast below, because its info is a plain text and
    // not a CommNotice. Without a text the previous error and its time stay, but the listeners are
    // still told.
    if (command == cmCommError) {
        if (info != nullptr) {
            lastError_ = static_cast<const char*>(info);
            lastErrorNs_ = pc::nowNs();
        }
        tell(command, 0);
        return;
    }
    const auto* notice = static_cast<const CommNotice*>(info);
    if (notice == nullptr)
        return;
    switch (command) {
    case cmCommState:
        // A cycle that starts in state 1 follows one that completed whole.
        if (notice->code == itemvalue::linkOk) {
            ++cyclesComplete_;
            lastGoodNs_ = pc::nowNs();
        }
        break;
    case cmCommHealth:
        // Set both ways: any other health code clears the flag again.
        silent_ = notice->code == coderSilent;
        break;
    case cmCommReply:
        // Null data is passed on here, since many items carry their value in the code itself.
        // Listeners are told afterwards even when reply() stored nothing.
        reply(notice->code, notice->data);
        break;
    case cmCommExtReply:
        // Each sub-code that extReply() handles reads a payload, so without one nothing is stored
        // and no listener is told.
        if (notice->data == nullptr)
            return;
        extReply(notice->code, notice->data);
        break;
    default:
        return;
    }
    tell(command, command == cmCommReply || command == cmCommExtReply ? notice->code : 0);
}

void CoderReadback::reply(std::uint16_t code, const void* data)
{
    // The items in these ranges carry their value in the low bits of the code: low five bits 01010
    // in the PTY range mean PTY 10. They must stay ahead of the null test below, which guards the
    // branches that read a payload.
    if (item::tpRange.contains(code)) {
        tp_ = (code & 1) != 0;
    } else if (item::taRange.contains(code)) {
        ta_ = (code & 1) != 0;
    } else if (item::musicSpeechRange.contains(code)) {
        music_ = (code & 1) != 0;
    } else if (item::abFlagRange.contains(code)) {
        flagB_ = (code & 1) != 0;
    } else if (item::decoderInfoRange.contains(code)) {
        di_ = static_cast<std::uint16_t>(code & 0x0F);
    } else if (item::ptyRange.contains(code)) {
        pty_ = static_cast<std::uint16_t>(code & 0x1F);
    } else if (data == nullptr) {
        return;
    } else if (code == item::pi) {
        pi_ = read<std::uint16_t>(data);
    } else if (code == item::localTimeDiff) {
        ltd_ = read<std::int16_t>(data);
    } else if (code == item::afList) {
        const auto* list = static_cast<const AfListReply*>(data);
        // The count is capped at the array's capacity, so a larger one cannot make the copy run
        // past the list.
        af_.emplace(list->bytes, list->bytes + std::min(list->count, AfListReply::capacity));
    } else if (code == item::psOnAir) {
        psNow_.emplace(static_cast<const char*>(data), 8);
    } else if (code == item::textA32 || code == item::textA64) {
        // The code alone tells the length, as no terminator is looked for. Both lengths fill the
        // same field, so a 32 character text replaces an earlier one of 64 completely.
        textA_.emplace(static_cast<const char*>(data), code == item::textA32 ? 32 : 64);
    } else if (code == item::textB32 || code == item::textB64) {
        textB_.emplace(static_cast<const char*>(data), code == item::textB32 ? 32 : 64);
    }
}

void CoderReadback::extReply(std::uint16_t code, const void* data)
{
    switch (code) {
    case subcode::coderStatus:
        status_ = read<CoderStatusReply>(data);
        break;
    case subcode::amplitude:
        amplitude_ = read<std::uint16_t>(data);
        break;
    case subcode::phase:
        phase_ = read<std::uint16_t>(data);
        break;
    case subcode::psNames: {
        const std::uint16_t count = read<std::uint16_t>(data);
        // A count of zero does not mean an empty list: the payload is then the other record, with
        // the group count, and the stored names stay as they are.
        if (count == 0) {
            psGroups_ = static_cast<const GroupsPerPsReply*>(data)->value;
            break;
        }
        // The entries are 9 bytes for rdsctl, 81 for psctl; each starts with
        // its name of 8 characters.
        const bool psctl = commTask.profile == CommTask::Profile::psctl;
        // Only the step between entries depends on the profile: the third name lies 18 bytes after
        // the first for rdsctl and 162 for psctl. The start offset is taken from RdsPsNameList for
        // both, so the two lists must keep their names at the same offset.
        const std::size_t entry = psctl ? sizeof(PsctlPsNameList::names[0]) : sizeof(RdsPsNameList::names[0]);
        const char* names = static_cast<const char*>(data) + offsetof(RdsPsNameList, names);
        std::vector<std::string> list;
        // The count is capped here so that the loop stays inside the list's entries. The names are
        // kept with their padding, 8 bytes each, which CommandSet relies on when it compares
        // lists.
        for (std::uint16_t i = 0; i < std::min(count, psNameListEntries); ++i)
            list.emplace_back(names + i * entry, 8);
        psNames_ = std::move(list);
        break;
    }
    default:
        break;
    }
}

void CoderReadback::tell(std::uint16_t command, std::uint16_t code)
{
    // A copy: a listener may go away while it is told.
    const std::vector<ReadbackListener*> listeners = listeners_;
    // Each pointer is looked up again in the live list before it is used, because an earlier
    // listener may have removed, and even destroyed, a later one. A listener added during the
    // round is first told at the next broadcast.
    for (ReadbackListener* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->heard(command, code);
}

std::optional<std::string> CoderReadback::value(const std::string& key) const
{
    using namespace commandvalue;
    auto is = [&](const std::string& v) -> std::optional<std::string> { return key + "=" + v; };
    auto flag = [&](const std::optional<bool>& f) -> std::optional<std::string> {
        if (!f)
            return std::nullopt;
        return is(*f ? "1" : "0");
    };
    if (key == "PI")
        return pi_ ? is(writePi(*pi_)) : std::nullopt;
    if (key.size() == 3 && key.compare(0, 2, "PS") == 0 && key[2] >= '1' && key[2] <= '8') {
        const std::size_t i = static_cast<std::size_t>(key[2] - '1');
        // A shorter list gives the same empty answer as no report at all; CommandSet::get() tells
        // the two apart for its error text.
        if (!psNames_ || i >= psNames_->size())
            return std::nullopt;
        return is(writeText((*psNames_)[i]));
    }
    if (key == "PSON") {
        if (!psNames_)
            return std::nullopt;
        std::string on;
        // The reported list has no gaps, so the numbers simply count up: three names give "1,2,3".
        // CommandSet keeps the numbering with gaps.
        for (std::size_t i = 0; i < psNames_->size(); ++i)
            on += (i == 0 ? "" : ",") + std::to_string(i + 1);
        return is(on);
    }
    if (key == "PSGROUPS")
        return psGroups_ ? is(std::to_string(*psGroups_)) : std::nullopt;
    if (key == "PSNOW")
        return psNow_ ? is(writeText(*psNow_)) : std::nullopt;
    if (key == "RT")
        return textA_ ? is(writeText(*textA_)) : std::nullopt;
    if (key == "RTB")
        return textB_ ? is(writeText(*textB_)) : std::nullopt;
    if (key == "RTFLAG")
        return flagB_ ? is(*flagB_ ? "B" : "A") : std::nullopt;
    if (key == "PTY")
        return pty_ ? is(std::to_string(*pty_)) : std::nullopt;
    if (key == "TA")
        return flag(ta_);
    if (key == "TP")
        return flag(tp_);
    if (key == "MS")
        return music_ ? is(*music_ ? "M" : "S") : std::nullopt;
    if (key == "DI")
        return di_ ? is(std::to_string(*di_)) : std::nullopt;
    if (key == "AF")
        return af_ ? is(writeAf(*af_)) : std::nullopt;
    if (key == "LTD")
        return ltd_ ? is(writeLtd(*ltd_)) : std::nullopt;
    if (key == "AMP")
        return amplitude_ ? is(std::to_string(*amplitude_)) : std::nullopt;
    if (key == "PHASE")
        // In whole degrees as PHASE= takes them; a word outside the span the
        // coder reports as valid still reads as the degrees it stands for.
        return phase_ ? is(std::to_string(std::lround(codervalue::phaseDegreesExact(*phase_)))) : std::nullopt;
    if (key == "STATUS")
        return status_ ? is(statusText(*status_)) : std::nullopt;
    if (key == "TIME")
        return status_ ? is(clockText(*status_)) : std::nullopt;
    return std::nullopt;
}

std::vector<std::string> CoderReadback::all() const
{
    std::vector<std::string> lines;
    for (const std::string& k : keys())
        if (std::optional<std::string> v = value(k))
            lines.push_back(std::move(*v));
    return lines;
}

std::string CoderReadback::link(std::int64_t nowNs) const
{
    auto ago = [&](std::int64_t at) {
        char text[48];
        // A time later than nowNs counts as 0.0 s instead of going negative; 2500000000 ns reads
        // as "2.5 s ago".
        std::snprintf(text, sizeof text, "%.1f s ago", static_cast<double>(std::max<std::int64_t>(0, nowNs - at)) / 1e9);
        return std::string(text);
    };
    const std::string error = lastError_.empty() ? "none" : lastError_ + " (" + ago(lastErrorNs_) + ")";
    // lastGoodNs_ stays at -1 until the first whole cycle, and until then the silent flag is not
    // shown.
    if (lastGoodNs_ < 0)
        return "LINK=waiting for the coder; last error: " + error + "; no good cycle yet";
    return std::string("LINK=") + (silent_ ? "coder silent" : "coder answering") + "; last error: " + error +
           "; last good cycle " + ago(lastGoodNs_);
}

void CoderReadback::addListener(ReadbackListener* listener)
{
    // A second registration is ignored, so a listener is told once per broadcast and one removal
    // is enough.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void CoderReadback::removeListener(ReadbackListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CoderReadback::clear()
{
    // The listeners are moved out before the object is overwritten by a fresh one, which would
    // drop their registrations along with the reports.
    std::vector<ReadbackListener*> keep = std::move(listeners_);
    *this = CoderReadback{};
    listeners_ = std::move(keep);
}

CoderReadback& coderReadback()
{
    static CoderReadback* model = new CoderReadback;
    return *model;
}

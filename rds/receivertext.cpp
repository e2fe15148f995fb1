#include "rds/receivertext.h"

#include <cstdio>

#include "rds/ptynames.h"
#include "rds/rdscharset.h"

namespace rds {

namespace {

// The RDS table's characters as UTF-8, what the operator typed.
std::string printable(const std::string& s) { return rdsToUtf8(s, '.'); }

std::string onOff(const std::optional<bool>& b) { return !b ? "-" : *b ? "on" : "off"; }

std::string piText(const ReceiverView& v)
{
    if (!v.pi)
        return "----";
    char t[8];
    std::snprintf(t, sizeof t, "%04X", *v.pi);
    return t;
}

std::string ptyText(const ReceiverView& v)
{
    return v.pty ? std::to_string(*v.pty) + " " + ptyName(*v.pty) : "-";
}

std::string musicText(const ReceiverView& v) { return !v.music ? "-" : *v.music ? "music" : "speech"; }

std::string diText(const ReceiverView& v)
{
    if (!v.di)
        return "-";
    const std::uint8_t d = *v.di;
    std::string t = (d & 1) ? "stereo" : "mono";
    if (d & 2)
        t += ", artificial head";
    if (d & 4)
        t += ", compressed";
    if (d & 8)
        t += ", dynamic PTY";
    return t;
}

std::string afList(const ReceiverView& v)
{
    if (!v.af)
        return "-";
    if (v.af->empty())
        return "none";
    std::string t;
    for (const AfFrequency& f : *v.af) {
        if (!t.empty())
            t += ", ";
        t += afText(f);
    }
    return t;
}

std::string clockText(const ReceiverView& v)
{
    if (!v.clock)
        return "-";
    const ClockTime& c = *v.clock;
    char t[64];
    const int off = c.offset < 0 ? -c.offset : c.offset;
    std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d (UTC%c%d:%02d)", c.year, c.month, c.day, c.hour, c.minute,
                  c.offset < 0 ? '-' : '+', off / 2, off % 2 * 30);
    return t;
}

std::string percentOf(std::uint64_t part, std::uint64_t whole)
{
    char t[16];
    std::snprintf(t, sizeof t, "%.1f %%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return t;
}

// "no signal", or the block error rate of late and since the start.
std::string signalText(const ReceiverView& v, const ReceiverCounts& c)
{
    if (!v.signal)
        return "no signal";
    return "block errors " + percentOf(static_cast<std::uint64_t>(c.recentBad), static_cast<std::uint64_t>(c.recent)) +
           " of the last " + std::to_string(c.recent) + ", " + percentOf(c.badBlocks, c.blocks) + " of " +
           std::to_string(c.blocks);
}

}  // namespace

std::vector<std::string> receiverLines(const ReceiverView& v, const ReceiverCounts& c)
{
    std::vector<std::string> lines;
    lines.push_back("PI    " + piText(v));
    lines.push_back("PS    " + (v.ps ? "[" + printable(*v.ps) + "]" : std::string("-")));
    lines.push_back("RT    " + (v.radioText ? "[" + printable(*v.radioText) + "]" : std::string("-")));
    lines.push_back("PTY   " + ptyText(v));
    lines.push_back("TP " + onOff(v.tp) + "  TA " + onOff(v.ta) + "  " + musicText(v));
    lines.push_back("DI    " + diText(v));
    lines.push_back("AF    " + afList(v));
    lines.push_back("CT    " + clockText(v));
    std::string groups = "Groups " + std::to_string(c.groups);
    for (std::size_t i = 0; i < c.byType.size(); ++i)
        if (c.byType[i] != 0)
            groups += "  " + groupTypeName(static_cast<int>(i)) + " " + std::to_string(c.byType[i]);
    groups += "  incomplete " + std::to_string(c.incomplete);
    lines.push_back(groups);
    lines.push_back("RDS   " + signalText(v, c));
    return lines;
}

std::vector<std::string> receiverChanges(const ReceiverView& a, const ReceiverView& b)
{
    std::vector<std::string> lines;
    if (a.signal && !b.signal)
        return {"no signal"};  // every field goes with it
    if (a.pi != b.pi)
        lines.push_back("PI " + piText(b));
    if (a.ps != b.ps && b.ps)
        lines.push_back("PS " + printable(*b.ps));
    if (a.radioText != b.radioText && b.radioText)
        lines.push_back("RT " + printable(*b.radioText));
    if (a.pty != b.pty)
        lines.push_back("PTY " + ptyText(b));
    if (a.tp != b.tp)
        lines.push_back("TP " + onOff(b.tp));
    if (a.ta != b.ta)
        lines.push_back("TA " + onOff(b.ta));
    if (a.music != b.music)
        lines.push_back("MS " + musicText(b));
    if (a.di != b.di)
        lines.push_back("DI " + diText(b));
    if (a.af != b.af)
        lines.push_back("AF " + afList(b));
    if (a.clock != b.clock)
        lines.push_back("CT " + clockText(b));
    return lines;
}

}  // namespace rds

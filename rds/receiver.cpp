#include "rds/receiver.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "rds/afmethoda.h"
#include "rds/groupclock.h"

namespace rds {

namespace chr = std::chrono;

std::string afText(const AfFrequency& f)
{
    char text[16];
    if (f.lfmf) {
        const int khz = f.code <= 15 ? 9 * f.code + 144 : 9 * f.code + 387;
        std::snprintf(text, sizeof text, "%d kHz", khz);
    } else {
        const int tenths = 875 + f.code;
        std::snprintf(text, sizeof text, "%d.%d MHz", tenths / 10, tenths % 10);
    }
    return text;
}

void Receiver::countBlocks(const Group& g)
{
    int intact = 0;
    for (bool valid : g.valid) {
        ++counts_.blocks;
        counts_.badBlocks += valid ? 0 : 1;
        recent_.push_back(!valid);
        counts_.recentBad += valid ? 0 : 1;
        if (recent_.size() > ReceiverCounts::recentBlocks) {
            counts_.recentBad -= recent_.front() ? 1 : 0;
            recent_.pop_front();
        }
        badRun_ = valid ? 0 : badRun_ + 1;
        intact += valid ? 1 : 0;
    }
    counts_.recent = static_cast<int>(recent_.size());
    if (!g.whole())
        ++counts_.incomplete;
    if (badRun_ >= lossRun)
        lost();
    else if (intact >= 2)
        view_.signal = true;
}

void Receiver::lost()
{
    // Nothing of what came before is taken as confirming what comes after.
    const ReceiverCounts counts = counts_;
    const std::deque<bool> recent = recent_;
    const int badRun = badRun_;
    const std::uint64_t slots = slots_;
    *this = Receiver{};
    counts_ = counts;
    recent_ = recent;
    badRun_ = badRun;
    slots_ = slots;
}

void Receiver::take(const Group& g)
{
    ++slots_;
    countBlocks(g);
    if (g.valid[1]) {
        ++counts_.groups;
        ++counts_.byType[static_cast<std::size_t>(g.typeIndex())];
    }
    if (!view_.signal)
        return;
    if (g.valid[0])
        pi_.take(g.blocks[0], view_.pi);
    if (!g.valid[1]) {
        afCollecting_ = false;  // it may have been a 0A with a pair of the list
        return;
    }
    if (g.versionB() && g.valid[2])
        pi_.take(g.blocks[2], view_.pi);
    pty_.take((g.blocks[1] >> 5) & 0x1F, view_.pty);
    tp_.take((g.blocks[1] & 0x0400) != 0, view_.tp);
    switch (g.typeIndex()) {
    case Group::type0A:
    case Group::type0B:
        group0(g);
        break;
    case Group::type2A:
        group2(g);
        break;
    case Group::type4A:
        group4(g);
        break;
    default:
        break;
    }
}

void Receiver::group0(const Group& g)
{
    const std::uint16_t b = g.blocks[1];
    const int seg = b & 3;
    ta_.take((b & 0x10) != 0, view_.ta);
    music_.take((b & 0x08) != 0, view_.music);
    diBits_[static_cast<std::size_t>(seg)].take((b & 4) != 0, diShown_[static_cast<std::size_t>(seg)]);
    if (diShown_[0] && diShown_[1] && diShown_[2] && diShown_[3])
        view_.di = static_cast<std::uint8_t>(*diShown_[0] << 3 | *diShown_[1] << 2 | *diShown_[2] << 1 | *diShown_[3]);

    if (g.typeIndex() == Group::type0A && !g.valid[2])
        afCollecting_ = false;  // a pair went missing: wait for the next count code
    else if (g.typeIndex() == Group::type0A)
        afPair(static_cast<std::uint8_t>(g.blocks[2] >> 8), static_cast<std::uint8_t>(g.blocks[2]));

    if (!g.valid[3]) {
        psNext_ = -1;
        return;
    }
    if (seg == 0)
        psNext_ = 0;
    if (seg != psNext_) {
        psNext_ = -1;  // a gap: this name could mix two; start again
        return;
    }
    ps_[static_cast<std::size_t>(2 * seg)] = static_cast<std::uint8_t>(g.blocks[3] >> 8);
    ps_[static_cast<std::size_t>(2 * seg + 1)] = static_cast<std::uint8_t>(g.blocks[3]);
    if (seg == 3) {
        psName(std::string(ps_.begin(), ps_.end()));
        psNext_ = -1;
    } else {
        psNext_ = seg + 1;
    }
}

void Receiver::psName(const std::string& name)
{
    for (const std::string& n : psNames_)
        if (n == name) {
            view_.ps = name;
            break;
        }
    psNames_.push_back(name);
    if (psNames_.size() > psMemory)
        psNames_.pop_front();
}

void Receiver::afPair(std::uint8_t a, std::uint8_t b)
{
    if (a >= afCountBase && a < afLfMf) {
        afCollecting_ = true;
        afCount_ = a - afCountBase;
        af_.clear();
        if (b >= 1 && b <= afLastVhf)
            af_.push_back({false, b});
    } else if (!afCollecting_) {
        return;
    } else if (a == afLfMf) {
        if (b >= 1 && b <= afLastVhf)
            af_.push_back({true, b});
    } else {
        for (std::uint8_t c : {a, b})
            if (c >= 1 && c <= afLastVhf)
                af_.push_back({false, c});
    }
    if (static_cast<int>(af_.size()) >= afCount_) {
        af_.resize(static_cast<std::size_t>(afCount_));
        afList_.take(af_, view_.af);
        afCollecting_ = false;
    }
}

void Receiver::group2(const Group& g)
{
    const bool ab = (g.blocks[1] & 0x10) != 0;
    if (rtAB_ && *rtAB_ != ab) {
        rtHeard_ = 0;
        rtConfirmed_ = 0;
    }
    rtAB_ = ab;
    if (!g.valid[2] || !g.valid[3])
        return;
    const std::size_t seg = g.blocks[1] & 0x0F;
    const std::array<std::uint8_t, 4> chars = {
        static_cast<std::uint8_t>(g.blocks[2] >> 8), static_cast<std::uint8_t>(g.blocks[2]),
        static_cast<std::uint8_t>(g.blocks[3] >> 8), static_cast<std::uint8_t>(g.blocks[3])};
    const std::uint32_t bit = 1u << seg;
    if ((rtHeard_ & bit) && rtLast_[seg] == chars) {
        rt_[seg] = chars;
        rtConfirmed_ |= bit;
    }
    rtLast_[seg] = chars;
    rtHeard_ |= bit;
    // Whole when every segment up to the end mark (or all 16) is confirmed.
    std::string text;
    for (std::size_t s = 0; s < 16; ++s) {
        if (!(rtConfirmed_ & (1u << s)))
            return;
        for (std::uint8_t c : rt_[s]) {
            if (c == '\r') {
                view_.radioText = text;
                return;
            }
            text += static_cast<char>(c);
        }
    }
    view_.radioText = text;
}

void Receiver::group4(const Group& g)
{
    if (!g.valid[2] || !g.valid[3])
        return;
    const std::uint32_t mjd = (g.blocks[1] & 3u) << 15 | g.blocks[2] >> 1;
    const int hour = (g.blocks[2] & 1) << 4 | g.blocks[3] >> 12;
    const int minute = (g.blocks[3] >> 6) & 0x3F;
    const int offset = ((g.blocks[3] & 0x20) ? -1 : 1) * (g.blocks[3] & 0x1F);
    if (hour > 23 || minute > 59)
        return;  // not a time: the group is not shown
    const chr::sys_days mjdEpoch{chr::year{1858} / chr::November / chr::day{17}};
    const chr::sys_time<chr::minutes> utc = mjdEpoch + chr::days{mjd} + chr::hours{hour} + chr::minutes{minute};
    const chr::sys_time<chr::minutes> local = utc + chr::minutes{30 * offset};
    const chr::sys_days day = chr::floor<chr::days>(local);
    const chr::year_month_day date{day};
    const chr::hh_mm_ss<chr::minutes> time{local - day};
    Clock c;
    c.time.year = int(date.year());
    c.time.month = static_cast<int>(unsigned(date.month()));
    c.time.day = static_cast<int>(unsigned(date.day()));
    c.time.hour = static_cast<int>(time.hours().count());
    c.time.minute = static_cast<int>(time.minutes().count());
    c.time.offset = offset;
    c.time.utcHour = hour;
    c.time.utcMinute = minute;
    c.utcMinutes = (utc - chr::sys_time<chr::minutes>{mjdEpoch}).count();
    c.slot = slots_;
    if (lastClock_ && lastClock_->time.offset == offset) {
        // The minutes the groups between took, on the group clock.
        const double elapsed = static_cast<double>(groupsNs(c.slot - lastClock_->slot)) / 60e9;
        if (std::abs(static_cast<double>(c.utcMinutes - lastClock_->utcMinutes) - elapsed) <= 1)
            view_.clock = c.time;
    }
    lastClock_ = c;
}

}  // namespace rds

#include "rds/receiver.h"

#include <chrono>
#include <cstdio>

#include "rds/afmethoda.h"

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

void Receiver::take(const Group& g)
{
    if (g.valid[0])
        view_.pi = g.blocks[0];
    if (!g.whole())
        ++counts_.incomplete;
    if (!g.valid[1])
        return;
    ++counts_.groups;
    ++counts_.byType[static_cast<std::size_t>(g.typeIndex())];
    if (g.versionB() && g.valid[2])
        view_.pi = g.blocks[2];
    view_.pty = (g.blocks[1] >> 5) & 0x1F;
    view_.tp = (g.blocks[1] & 0x0400) != 0;
    switch (g.typeIndex()) {
    case 0:  // 0A
    case 1:  // 0B
        group0(g);
        break;
    case 4:  // 2A
        group2(g);
        break;
    case 8:  // 4A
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
    view_.ta = (b & 0x10) != 0;
    view_.music = (b & 0x08) != 0;
    const std::uint8_t diBit = static_cast<std::uint8_t>(1u << (3 - seg));  // segment 0 carries d3
    diBits_ = static_cast<std::uint8_t>((diBits_ & ~diBit) | ((b & 4) ? diBit : 0));
    diSeen_ |= diBit;
    if (diSeen_ == 0x0F)
        view_.di = diBits_;

    if (g.typeIndex() == 0 && !g.valid[2])
        afCollecting_ = false;  // a pair went missing: wait for the next count code
    else if (g.typeIndex() == 0)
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
        view_.ps = std::string(ps_.begin(), ps_.end());
        psNext_ = -1;
    } else {
        psNext_ = seg + 1;
    }
}

void Receiver::afPair(std::uint8_t a, std::uint8_t b)
{
    if (a >= afCountBase && a < afLfMf) {
        afCollecting_ = true;
        afCount_ = a - afCountBase;
        af_.clear();
        if (b >= 1 && b <= 204)
            af_.push_back({false, b});
    } else if (!afCollecting_) {
        return;
    } else if (a == afLfMf) {
        if (b >= 1 && b <= 204)
            af_.push_back({true, b});
    } else {
        for (std::uint8_t c : {a, b})
            if (c >= 1 && c <= 204)
                af_.push_back({false, c});
    }
    if (static_cast<int>(af_.size()) >= afCount_) {
        af_.resize(static_cast<std::size_t>(afCount_));
        view_.af = af_;
        afCollecting_ = false;
    }
}

void Receiver::group2(const Group& g)
{
    const bool ab = (g.blocks[1] & 0x10) != 0;
    if (rtAB_ && *rtAB_ != ab) {
        rt_.fill(' ');
        rtSegments_ = 0;
    }
    rtAB_ = ab;
    if (!g.valid[2] || !g.valid[3])
        return;
    const std::size_t seg = g.blocks[1] & 0x0F;
    rt_[4 * seg] = static_cast<std::uint8_t>(g.blocks[2] >> 8);
    rt_[4 * seg + 1] = static_cast<std::uint8_t>(g.blocks[2]);
    rt_[4 * seg + 2] = static_cast<std::uint8_t>(g.blocks[3] >> 8);
    rt_[4 * seg + 3] = static_cast<std::uint8_t>(g.blocks[3]);
    rtSegments_ |= 1u << seg;
    // Whole when every segment up to the end mark (or all 16) is in.
    std::string text;
    for (std::size_t s = 0; s < 16; ++s) {
        if (!(rtSegments_ & (1u << s)))
            return;
        for (std::size_t i = 4 * s; i < 4 * s + 4; ++i) {
            if (rt_[i] == '\r') {
                view_.radioText = text;
                return;
            }
            text += static_cast<char>(rt_[i]);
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
    ClockTime c;
    c.year = int(date.year());
    c.month = static_cast<int>(unsigned(date.month()));
    c.day = static_cast<int>(unsigned(date.day()));
    c.hour = static_cast<int>(time.hours().count());
    c.minute = static_cast<int>(time.minutes().count());
    c.offset = offset;
    c.utcHour = hour;
    c.utcMinute = minute;
    view_.clock = c;
}

}  // namespace rds

#include "rds/groupencoder.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>

#include "rds/afmethoda.h"
#include "rds/groupclock.h"

namespace rds {

namespace chr = std::chrono;

std::string radioTextOnAir(const std::string& text)
{
    std::string t = text.substr(0, 64);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

std::uint16_t GroupEncoder::block2(const RdsState& s, int type) const
{
    return static_cast<std::uint16_t>(type << 12 | (s.tp ? 1 : 0) << 10 | (s.pty & 0x1F) << 5);
}

void GroupEncoder::restartPs()
{
    psIndex_ = 0;
    psShown_ = 1;
}

void GroupEncoder::advancePs(const RdsState& s)
{
    const std::size_t fields = s.psFields.size();
    if (psIndex_ >= fields)
        psIndex_ = 0;
    if (s.psGroups == 0) {
        psShown_ = 0;  // held: the group now beginning counts as the first after release
        return;
    }
    // The field on the air goes out whole before the next one comes.
    if (fields >= 2 && psShown_ >= s.psGroups && psOnAirWhole()) {
        psIndex_ = (psIndex_ + 1) % fields;
        psShown_ = 0;
    }
}

long GroupEncoder::groupsBeforePsChange(const RdsState& s) const
{
    if (s.psGroups == 0 || s.psFields.size() < 2)
        return -1;
    const long dwell = psShown_ >= s.psGroups ? 0 : static_cast<long>(s.psGroups - psShown_);
    const long missing = psOnAirWhole() ? 0 : 4 - std::popcount(psSent_);
    return std::max(dwell, missing);
}

bool GroupEncoder::minuteDue(const RdsState& s)
{
    if (!s.clockValid)
        return false;
    // This group ends one group time after it begins; it is the 4A when
    // its end lies nearest the edge: the edge half a group to one and a
    // half groups after its start.
    const std::int64_t toEdge = 60'000'000'000 - (std::int64_t{s.clock.second} * 1'000'000'000 + s.clock.nanosecond);
    const auto group = static_cast<std::int64_t>(groupsNs(1));
    if (toEdge < group / 2 || toEdge >= group + group / 2)
        return false;
    RdsClock minute = s.clock;
    minute.second = 0;
    minute.nanosecond = 0;
    // One 4A an edge, also when the clock is set back a little across it.
    if (minuteSent_ && minute == lastMinute_)
        return false;
    minuteSent_ = true;
    lastMinute_ = minute;
    return true;
}

void GroupEncoder::notePsField(const RdsState& s)
{
    PsField field;
    field.fill(' ');
    if (!s.psFields.empty())
        field = s.psFields[psIndex_];
    if (psStarted_ && (field == psOnAir_ || !psOnAirWhole()))
        return;  // nothing new, or the field on the air goes out whole first
    psStarted_ = true;
    psOnAir_ = field;
    psSent_ = 0;
    psSegment_ = 0;
    psBurst_ = 4;
}

Group GroupEncoder::next(const RdsState& s)
{
    advancePs(s);
    notePsField(s);
    Group g;
    // The clock at the minute; a new PS field's segments in a row; the 2A
    // due in the cycle or held back by bursts; the cycle's 0A.
    if (minuteDue(s)) {
        g = group4A(s);
    } else if (psBurst_ > 0 && (psBurst_ < 4 || burstSince2A_ <= 2)) {
        // A burst once begun goes out whole; one that would push the 2A
        // further than six groups waits for it.
        g = group0A(s);
        --psBurst_;
        ++burstSince2A_;
    } else if (slot_ == 2 || burstSince2A_ >= 4 || psBurst_ > 0) {
        g = group2A(s);
        slot_ = 0;
        burstSince2A_ = 0;
    } else {
        g = group0A(s);
        ++slot_;
    }
    g.blocks[0] = s.pi;
    ++psShown_;
    ++count_;
    return g;
}

Group GroupEncoder::group0A(const RdsState& s)
{
    Group g;
    const int seg = psSegment_;
    psSegment_ = (psSegment_ + 1) % 4;
    psSent_ = static_cast<std::uint8_t>(psSent_ | 1 << seg);
    const int diBit = (s.di >> (3 - seg)) & 1;  // d3 goes with segment 0, d0 with segment 3
    g.blocks[1] = static_cast<std::uint16_t>(block2(s, 0) | (s.ta ? 1 : 0) << 4 | (s.music ? 1 : 0) << 3 |
                                             diBit << 2 | seg);
    const std::vector<std::uint8_t> af = afMethodA(s.afCodes);
    const std::size_t pair = afPair_++ % (af.size() / 2);
    g.blocks[2] = static_cast<std::uint16_t>(af[2 * pair] << 8 | af[2 * pair + 1]);
    g.blocks[3] = static_cast<std::uint16_t>(psOnAir_[2 * seg] << 8 | psOnAir_[2 * seg + 1]);
    return g;
}

Group GroupEncoder::group2A(const RdsState& s)
{
    const std::string text = radioTextOnAir(s.radioText);
    if (!rtStarted_ || text != rtOnAir_) {
        if (rtStarted_)
            rtAB_ = !rtAB_;
        rtStarted_ = true;
        rtOnAir_ = text;
        rtSegment_ = 0;
    }
    const int segments = text.size() < 64 ? static_cast<int>(text.size() + 1 + 3) / 4 : 16;
    std::string chars = text;
    if (chars.size() < 64)
        chars += '\r';
    chars.resize(static_cast<std::size_t>(segments) * 4, ' ');
    const int seg = rtSegment_;
    rtSegment_ = (rtSegment_ + 1) % segments;
    auto at = [&](int i) { return static_cast<std::uint8_t>(chars[static_cast<std::size_t>(i)]); };
    Group g;
    g.blocks[1] = static_cast<std::uint16_t>(block2(s, 2) | (rtAB_ ? 1 : 0) << 4 | seg);
    g.blocks[2] = static_cast<std::uint16_t>(at(4 * seg) << 8 | at(4 * seg + 1));
    g.blocks[3] = static_cast<std::uint16_t>(at(4 * seg + 2) << 8 | at(4 * seg + 3));
    return g;
}

Group GroupEncoder::group4A(const RdsState& s) const
{
    // The group carries UTC and the offset to local time; the coder's clock
    // keeps local time. The offset field holds up to 31 half hours. The time
    // is the minute that begins at the group's end.
    const int offset = std::clamp(s.localOffset, -31, 31);
    const chr::sys_days localDay{chr::year{s.clock.year} / chr::month{static_cast<unsigned>(s.clock.month)} /
                                 chr::day{static_cast<unsigned>(s.clock.day)}};
    const chr::sys_seconds utc = localDay + chr::hours{s.clock.hour} + chr::minutes{s.clock.minute + 1} -
                                 chr::minutes{30 * offset};
    const chr::sys_days utcDay = chr::floor<chr::days>(utc);
    const chr::hh_mm_ss<chr::seconds> time{utc - utcDay};
    const chr::sys_days mjdEpoch{chr::year{1858} / chr::November / chr::day{17}};
    const auto mjd = static_cast<std::uint32_t>((utcDay - mjdEpoch).count());
    const auto hour = static_cast<std::uint32_t>(time.hours().count());
    const auto minute = static_cast<std::uint32_t>(time.minutes().count());
    Group g;
    g.blocks[1] = static_cast<std::uint16_t>(block2(s, 4) | ((mjd >> 15) & 3));
    g.blocks[2] = static_cast<std::uint16_t>((mjd & 0x7FFF) << 1 | hour >> 4);
    g.blocks[3] = static_cast<std::uint16_t>((hour & 0xF) << 12 | minute << 6 | (offset < 0 ? 1 : 0) << 5 |
                                             std::abs(offset));
    return g;
}

}  // namespace rds

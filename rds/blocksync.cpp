#include "rds/blocksync.h"

#include <algorithm>

#include "rds/checkword.h"

namespace rds {

namespace {

int placeOf(Offset o)
{
    switch (o) {
    case Offset::A:
        return 0;
    case Offset::B:
        return 1;
    case Offset::C:
    case Offset::Cprime:
        return 2;
    case Offset::D:
        return 3;
    }
    return 0;
}

bool fits(std::uint32_t window, int place)
{
    const std::optional<Offset> o = offsetOfSyndrome(syndrome(window));
    return o && placeOf(*o) == place;
}

}  // namespace

void BlockSync::storeBlock(int place, std::uint32_t window, bool valid)
{
    if (!groupStarted_) {
        group_ = Group{};
        group_.valid = {false, false, false, false};
        groupStarted_ = true;
    }
    group_.blocks[static_cast<std::size_t>(place)] = valid ? static_cast<std::uint16_t>(window >> 10) : 0;
    group_.valid[static_cast<std::size_t>(place)] = valid;
}

void BlockSync::acquire()
{
    const std::optional<Offset> o = offsetOfSyndrome(syndrome(window_));
    if (!o)
        return;
    const int place = placeOf(*o);
    // Candidates older than a group and a block cannot pair with a new one.
    std::erase_if(candidates_, [&](const Candidate& c) { return bits_ - c.at > 2 * groupBits; });
    for (const Candidate& c : candidates_) {
        const std::uint64_t d = bits_ - c.at;
        if (d % blockBits != 0 || (c.place + static_cast<int>(d / blockBits)) % 4 != place)
            continue;
        synced_ = true;
        badRun_ = 0;
        groupStarted_ = false;
        // The blocks of this group that went by before the sync.
        for (int p = 0; p < place; ++p) {
            const std::uint64_t back = static_cast<std::uint64_t>(place - p) * blockBits;
            const std::uint32_t w = history_[(bits_ - back) % history_.size()];
            storeBlock(p, w, fits(w, p));
        }
        storeBlock(place, window_, true);
        ++blocks_;
        place_ = (place + 1) % 4;
        bitsInBlock_ = 0;
        candidates_.clear();
        return;
    }
    candidates_.push_back({bits_, place});
}

std::optional<Group> BlockSync::bit(std::uint8_t b)
{
    window_ = ((window_ << 1) | (b & 1)) & 0x3FFFFFF;
    ++bits_;
    history_[bits_ % history_.size()] = window_;
    if (!synced_) {
        if (bits_ >= blockBits)
            acquire();
        if (synced_ && place_ == 0) {
            groupStarted_ = false;
            return group_;
        }
        return std::nullopt;
    }
    if (++bitsInBlock_ < blockBits)
        return std::nullopt;
    bitsInBlock_ = 0;
    const int place = place_;
    const bool valid = fits(window_, place);
    ++blocks_;
    if (!valid)
        ++badBlocks_;
    badRun_ = valid ? 0 : badRun_ + 1;
    storeBlock(place, window_, valid);
    place_ = (place + 1) % 4;
    if (badRun_ >= lossRun) {
        synced_ = false;
        groupStarted_ = false;
        ++syncsLost_;
        return std::nullopt;
    }
    if (place == 3) {
        groupStarted_ = false;
        return group_;
    }
    return std::nullopt;
}

}  // namespace rds

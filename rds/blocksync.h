// BlockSync: a receiver's bit stream into groups.
//
// Every bit moves a 26-bit window on. Out of sync, each window whose
// syndrome is an offset word is a candidate block; two candidates a whole
// number of blocks apart whose offsets follow in the group's order (A, B,
// C or C', D) mean sync: the group is then read from its block boundaries,
// including the blocks of the current group that went by before (the last
// 104 windows are kept). In sync, each block is checked against the offset
// its place expects; a block that fails is marked invalid in its group, and
// twelve failed blocks in a row (three groups) lose the sync.
//
// The checkword is used to detect errors, never to correct them: a block
// with any detected error is simply not used.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "rds/group.h"

namespace rds {

class BlockSync {
public:
    // Damaged blocks in a row that lose the sync: three groups' worth.
    static constexpr int lossRun = 12;

    // One bit (0 or 1); a group when this bit completes one in sync. The
    // group may miss blocks (marked invalid), never has a wrong valid one
    // unless the channel defeated the checkword.
    std::optional<Group> bit(std::uint8_t b);

    bool synced() const { return synced_; }
    std::uint64_t blocks() const { return blocks_; }
    std::uint64_t badBlocks() const { return badBlocks_; }
    std::uint64_t syncsLost() const { return syncsLost_; }

private:
    struct Candidate {
        std::uint64_t at;  // bit count when the window ended
        int place;         // 0..3
    };

    void acquire();
    void storeBlock(int place, std::uint32_t window, bool valid);

    std::uint32_t window_ = 0;
    std::uint64_t bits_ = 0;
    std::array<std::uint32_t, 104> history_{};  // window at each of the last 104 bits
    std::vector<Candidate> candidates_;

    bool synced_ = false;
    int place_ = 0;       // place of the next block
    int bitsInBlock_ = 0;
    int badRun_ = 0;
    Group group_;
    bool groupStarted_ = false;

    std::uint64_t blocks_ = 0;
    std::uint64_t badBlocks_ = 0;
    std::uint64_t syncsLost_ = 0;
};

}  // namespace rds

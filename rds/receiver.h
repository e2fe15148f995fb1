// Receiver: groups into what a radio shows, never a field that was not
// sent.
//
// Only intact blocks are used, and a field is shown only once it is
// confirmed, since the checkword lets about one damaged block in a
// thousand pass as intact, and a noisy signal damages many:
//
// - PI, PTY, TP, TA, music/speech and each bit of the decoder information:
//   two receptions in a row that agree.
// - PS: a name counts once its four segments came in order (0, 1, 2, 3)
//   without a gap, so that it never mixes two names; it is shown when the
//   same name has come in whole twice (among the last psMemory names, so
//   that names that take turns show too). The standard wants the PS static,
//   so a name is always sent more than once.
// - Radiotext: each segment when two receptions of it in a row agree since
//   the text A/B bit last changed (which clears them all, the standard's
//   sign of a new text); the text when every segment up to the one with
//   the 0x0D (or all 16) is confirmed.
// - AF list: collected from the count code on, starting again at any group
//   that could have been a 0A and was lost (or lost its block 3); shown
//   when two lists in a row agree.
// - Clock time: when two 4A groups in a row agree, the later one being as
//   many minutes on as the groups between them took (give or take one).
//
// What was shown stays until the next confirmed value, or until the
// signal is lost: twelve damaged blocks in a row (the block sync's rule),
// or lost() (the block sync lost its sync). Then nothing is shown but "no
// signal", every confirmation starts again, and a group with two intact
// blocks or more brings the signal back.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "rds/blocksync.h"
#include "rds/group.h"

namespace rds {

struct AfFrequency {
    bool lfmf = false;      // an LF/MF frequency (after code 250)
    std::uint8_t code = 0;  // 1..204
    bool operator==(const AfFrequency&) const = default;
};

// "87.6 MHz" for VHF code 1; "531 kHz" for LF/MF code 16, "153 kHz" for 1.
std::string afText(const AfFrequency& f);

struct ClockTime {
    int year = 0, month = 0, day = 0;  // local date
    int hour = 0, minute = 0;          // local time
    int offset = 0;                    // local time difference, half hours
    int utcHour = 0, utcMinute = 0;
    bool operator==(const ClockTime&) const = default;
};

struct ReceiverView {
    bool signal = false;                   // false: "no signal", no field shown
    std::optional<std::uint16_t> pi;
    std::optional<std::string> ps;         // 8 characters
    std::optional<std::string> radioText;  // up to the 0x0D, at most 64 characters
    std::optional<int> pty;
    std::optional<bool> tp, ta, music;
    std::optional<std::uint8_t> di;        // d0 in bit 0
    std::optional<std::vector<AfFrequency>> af;
    std::optional<ClockTime> clock;
    bool operator==(const ReceiverView&) const = default;
};

struct ReceiverCounts {
    static constexpr int recentBlocks = 100;

    std::array<std::uint64_t, 32> byType{};  // by group type index (0A = 0, 0B = 1, ...)
    std::uint64_t groups = 0;                // groups whose type was known
    std::uint64_t incomplete = 0;            // groups that missed a block
    std::uint64_t blocks = 0;                // blocks taken, and of them damaged
    std::uint64_t badBlocks = 0;
    int recent = 0;                          // of the last (up to) recentBlocks blocks,
    int recentBad = 0;                       // how many were damaged
};

class Receiver {
public:
    // Damaged blocks in a row that lose the signal, as they lose sync.
    static constexpr int lossRun = BlockSync::lossRun;
    static constexpr std::size_t psMemory = 16;

    void take(const Group& g);
    // The signal is gone (sync lost, a test pattern on the air).
    void lost();
    const ReceiverView& view() const { return view_; }
    const ReceiverCounts& counts() const { return counts_; }

private:
    // A value shown once two receptions of it in a row agree.
    template <typename T>
    struct Confirm {
        std::optional<T> last;
        void take(const T& v, std::optional<T>& shown)
        {
            if (last == v)
                shown = v;
            last = v;
        }
    };

    void countBlocks(const Group& g);
    void group0(const Group& g);
    void group2(const Group& g);
    void group4(const Group& g);
    void afPair(std::uint8_t a, std::uint8_t b);
    void psName(const std::string& name);

    ReceiverView view_;
    ReceiverCounts counts_;
    std::deque<bool> recent_;  // the last blocks' damage, newest at the back
    int badRun_ = 0;
    std::uint64_t slots_ = 0;  // groups taken, in their time order

    Confirm<std::uint16_t> pi_;
    Confirm<int> pty_;
    Confirm<bool> tp_, ta_, music_;
    std::array<Confirm<bool>, 4> diBits_;  // by segment: d3 with segment 0
    std::array<std::optional<bool>, 4> diShown_;

    std::array<std::uint8_t, 8> ps_{};
    int psNext_ = -1;                  // the segment that must come next, -1: wait for segment 0
    std::deque<std::string> psNames_;  // the last whole names, newest at the back

    std::array<std::array<std::uint8_t, 4>, 16> rtLast_{};  // each segment's last reception
    std::array<std::array<std::uint8_t, 4>, 16> rt_{};      // and its confirmed text
    std::uint32_t rtHeard_ = 0;                              // segments with a last reception
    std::uint32_t rtConfirmed_ = 0;
    std::optional<bool> rtAB_;

    bool afCollecting_ = false;
    int afCount_ = 0;
    std::vector<AfFrequency> af_;
    Confirm<std::vector<AfFrequency>> afList_;

    struct Clock {
        ClockTime time;
        std::int64_t utcMinutes;  // since the MJD epoch
        std::uint64_t slot;
    };
    std::optional<Clock> lastClock_;
};

}  // namespace rds

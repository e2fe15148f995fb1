// GroupEncoder: the groups a coder broadcasts, one after another, from its
// state at the moment each group begins.
//
// The schedule repeats 0A, 0A, 2A: two thirds of the groups carry the PS
// name and the AF list, one third the radiotext (64 characters in 16 groups,
// under five seconds). A 4A group with the clock time takes the place of the
// next group of the schedule at each minute's edge, and the schedule then
// goes on where it was. The standard puts the edge within 0.1 s of the end
// of the 4A: the 4A is the group whose end lies nearest the edge (within
// half a group, 44 ms), so it begins about a group before the edge and
// carries the minute that begins at its end. A clock set too late for that
// group waits for the next minute.
//
// A new PS field on the air goes out in four 0A groups in a row, segments 0
// to 3, and then the schedule goes on with a 2A. Radios show a name only
// once they hold all four of its segments; in the regular mix those take
// six groups plus the group under way, up to 0.6 s, while the operator who
// sent the name waits for it on the radio; in a row they take four, 0.35 s.
// A field is new when it differs from the one on the air: the first one,
// new names or texts, the next field of the rotation or of a scrolling text
// (the first move after a released hold too); the same names sent again
// change nothing on a radio and get none. The standard's order stands: every
// group carries PI, PTY and TP; a 4A due at the minute goes first (its time
// belongs at the minute's edge) and the burst follows it; the 2A the burst
// held back comes right after it.
//
// Every field that goes on the air goes out whole: a newer field (the next
// of the rotation, new names) waits until the four segments of the one on
// the air have gone since it came, so a burst once begun goes out whole and
// a field stays at least one whole name on the air. A newer field's burst
// then starts at once while at most two burst groups went out since the
// last 2A, else right after the 2A that goes first. However fast the fields
// change, the radiotext keeps its share (a 2A at least every seventh group),
// and a radio always gets a new name in four groups in a row. So at 1 to 5
// groups per change the fields move every five groups (a burst and its 2A,
// 0.44 s, 2.3 changes a second), from 5 on at the rate asked.
//
// PS fields: the field on the air stays for psGroups groups of any type (or
// until it has gone out whole, if that takes longer) and then the next one
// follows, from its first segment; with psGroups 0 the field stays.
// restartPs() starts the sequence again (new names or texts): the group that
// was under way when they came counts as the first group of the first
// field, as it does when a held field is released. So the field moves on
// psGroups group times after the event, or as soon as the one before it has
// gone out whole.
//
// Radiotext: the text on the air (trailing blanks do not count) goes out in
// as many segments as it needs; a text shorter than 64 characters ends with
// 0x0D and blanks, one of 64 fills the 16 segments without it. Whenever the
// text on the air changes, the text A/B bit toggles, so that receivers clear
// their display, and the text starts again at segment 0.
//
// Nothing here knows time: the caller asks for the next group when it is
// due, with the state of that moment (groupclock.h says when).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "rds/group.h"
#include "rds/rdsstate.h"

namespace rds {

class GroupEncoder {
public:
    Group next(const RdsState& s);

    void restartPs();
    // The index of the PS field now on the air (into the state's psFields).
    std::size_t psIndex() const { return psIndex_; }
    // How many more groups carry the current field before the group that
    // brings the next one, at least (the field on the air may take longer to
    // go out whole); -1 when the field does not move (held, or fewer than
    // two fields).
    long groupsBeforePsChange(const RdsState& s) const;

    std::uint64_t groupsSent() const { return count_; }
    bool textAB() const { return rtAB_; }

private:
    Group group0A(const RdsState& s);
    Group group2A(const RdsState& s);
    Group group4A(const RdsState& s) const;
    std::uint16_t block2(const RdsState& s, int type) const;
    void advancePs(const RdsState& s);
    void notePsField(const RdsState& s);
    bool psOnAirWhole() const { return !psStarted_ || psSent_ == 0xF; }
    bool minuteDue(const RdsState& s);

    std::uint64_t count_ = 0;
    int slot_ = 0;  // place in the 0A, 0A, 2A cycle

    std::size_t psIndex_ = 0;
    std::uint32_t psShown_ = 0;  // groups the current field has been on the air
    int psSegment_ = 0;
    bool psStarted_ = false;
    PsField psOnAir_{};     // the field the last 0A carried part of
    std::uint8_t psSent_ = 0;  // its segments sent since it came, a bit each
    int psBurst_ = 0;       // 0A groups still due to the new field in a row
    int burstSince2A_ = 0;  // 0A groups of bursts since the last 2A
    std::size_t afPair_ = 0;

    bool rtStarted_ = false;
    std::string rtOnAir_;
    bool rtAB_ = false;
    int rtSegment_ = 0;

    bool minuteSent_ = false;
    RdsClock lastMinute_;  // the minute before the edge whose 4A went last
};

// The text of a radiotext as the encoder sees it: at most 64 characters,
// trailing blanks removed.
std::string radioTextOnAir(const std::string& text);

}  // namespace rds

// AirNotes: what the coder changes on the way to the air and would
// otherwise do silently, told to its operator (q47sim's --stats and the
// receiver view).
//
// RDS cannot carry everything a PC may send: the local time difference
// holds at most 31 half hours (a larger one is sent as 31 and the clock
// time's UTC is then wrong), an AF list at most 25 frequencies (the rest is
// cut), and the RDS character table lacks many CP437 characters (they go
// out as spaces). A coder whose clock was never set sends no clock time,
// and TA on with TP off is a combination with a meaning of its own (traffic
// news on another programme), sent as set but worth a word. A plain value,
// made from the coder's state whenever that may have changed.
#pragma once
#include <cstddef>
#include <string>

#include "coder/coderstate.h"

struct AirNotes {
    bool clockSet = false;
    int localOffset = 0;      // half hours, as the PC set it
    int localOffsetSent = 0;  // as the clock time carries it
    std::size_t afFrequencies = 0;  // in the coder's list
    std::size_t afCut = 0;          // of those, beyond what the list can carry
    bool taWithoutTp = false;
    std::size_t charsLacking = 0;  // in the PS fields and the radiotext on the air

    bool ltdClamped() const { return localOffset != localOffsetSent; }
    // One line, the notes joined by "; "; empty when there is nothing to say.
    std::string text() const;
    bool operator==(const AirNotes&) const = default;
};

AirNotes airNotesOf(const CoderState& s, CoderVariant variant);

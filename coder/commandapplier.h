// applyCommand: what the coder does with the item of one intact PC frame.
//
// Every frame whose check blocks were right is acknowledged by the model,
// whatever it carries; this function only decides whether the item is a
// poll, a setting to apply, or something the coder cannot use. A frame of
// the last kind (an unknown item code, a length that does not fit the item,
// a count out of range, a date that does not exist) is acknowledged but
// changes nothing: refusing the acknowledgement would make the PC repeat the
// same frame after every poll and hold up everything queued behind it.
//
// Applied settings are marked in `changed` even when the value is the one
// the coder already had, so that the next report confirms what was sent.
#pragma once
#include <cstdint>
#include <vector>

#include "coder/coderstate.h"

enum class CommandKind : std::uint8_t {
    poll,     // item 0 with link state 1 or 2: answer with a reply sequence
    applied,  // a setting or a test code, now in the state
    ignored,  // intact but of no use to this coder
};

struct CommandOutcome {
    CommandKind kind;
    std::uint16_t linkState;  // for a poll: 1 or 2
};

CommandOutcome applyCommand(const std::vector<std::uint8_t>& payload, CoderVariant variant,
                            CoderState& state, ReportSet& changed);

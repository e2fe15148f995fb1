// CoderRestartWatch: tells from the link's broadcasts when the coder may
// have lost what psctl sent it, so that the schedule's list goes again.
//
// A coder that restarts comes back with its defaults. What the PC sees of
// it is one of:
// - errors on the line (cmCommError): the coder is gone or not yet back, or
//   the line is; after them it may be a coder that has restarted;
// - a new DSP reboot count in the coder's status record (cmCommExtReply,
//   sub-code 3): it restarted between two reports without the line noticing.
// Either makes sawRestart() true. The first status record only sets the
// count to compare with.
//
// Feed it every broadcast the window sees; it keeps no pointer of a notice.
#pragma once
#include <cstdint>
#include <optional>

struct TEvent;

class CoderRestartWatch {
public:
    // True when this broadcast shows that the coder may have restarted.
    bool sawRestart(const TEvent& event);

private:
    std::optional<std::uint32_t> reboots_;
};

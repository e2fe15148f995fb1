// Read-backs and the coder's silence. A read-out shows what the coder last
// reported; once the coder stops answering (cmCommHealth), what it shows is
// no longer confirmed, and it says so by its colour (palette entry
// unconfirmedColor, the gray of a disabled control) until the coder reports
// it again. Everything the windows show from reports follows this: the
// read-out lines (TextOutView), the On/Off indicators and the coder's AF
// list.
//
// The state is one for the program: the status line hears cmCommHealth and
// tells it here (noteCommHealth), then has the whole screen drawn again, so
// that no view needs to listen to the link for it. A read-out remembers the
// outage in which it was last fed (confirmedNow()); it is unconfirmed while
// the coder is silent, and after an outage until it is fed again.
#pragma once
#include <cstdint>

#include "tv/ttypes.h"

struct CommNotice;

inline constexpr ushort unconfirmedColor = 31;

struct ReadbackState {
    bool silent = false;         // the coder does not answer now
    std::uint32_t outages = 0;   // how often it stopped answering
};
const ReadbackState& readbackState();

// From cmCommHealth's notice; true when the state changed.
bool noteCommHealth(const CommNotice& notice);

// A read-out's mark: take() when the read-out is fed a reported value;
// confirmed() says whether that is still good. Starts confirmed (the texts
// before the first report say "not yet reported" themselves).
class ReadbackMark {
public:
    void take() { outage_ = readbackState().outages; }
    bool confirmed() const
    {
        const ReadbackState& s = readbackState();
        return !s.silent && outage_ == s.outages;
    }

private:
    std::uint32_t outage_ = readbackState().outages;
};

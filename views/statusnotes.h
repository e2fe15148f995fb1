// What the programs tell the operator on the status line, beside the hints:
// why a value or a keystroke was refused ("Amplitude 40952: at most 4095",
// "'o' is not a hex digit"), and what a value being typed will put on the
// air ("PI c21 goes out as 0C21").
//
// A message stands in place of the hint for messageTicks (about three
// seconds) or until the next one; the status line (HintStatusLine) shows it
// from any window, also while a modal dialog runs.
//
// A refused keystroke is told only when no other view takes the key: a view
// that leaves a key alone notes why (noteRefusedKey), and the application
// broadcasts cmNotTaken for every key that reached the end of its way
// untaken. A key that a button's hot letter took after the input line left
// it (the plain 'S' of "~S~end") is no refusal and says nothing.
//
// A view whose hint depends on what it holds derives from LiveHint; the
// status line asks the focused chain for it before the help context's table,
// and hintChanged() has it look again after the view's text changed.
#pragma once
#include <cstdint>
#include <string>

#include "tv/tevent.h"
#include "tv/ttypes.h"

enum : ushort {
    cmStatusMessage = 109,  // broadcast; infoPtr: const std::string*, copied by the status line
    cmHintChanged = 110,    // broadcast; no info: a live hint may read differently now
};

inline constexpr std::int32_t messageTicks = 55;  // about three seconds of the BIOS clock

// Shows text on the status line for a while (broadcast to the application;
// nothing happens without one).
void statusMessage(const std::string& text);

// The view leaves event's key alone for this reason; said on the status line
// if no other view takes the key. The note lives until the next key.
void noteRefusedKey(const TEvent& event, std::string reason);
// The reason noted for this key, if it is the key last noted; "" otherwise.
// Taking it clears it.
std::string takeRefusal(const TEvent& event);
void clearRefusal();


class LiveHint {
public:
    virtual ~LiveHint() = default;
    // The hint for what the view holds now; "" for the help context's own.
    virtual std::string liveHint() = 0;
};

// Asks the status line to read the live hints again.
void hintChanged();

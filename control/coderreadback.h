// CoderReadback: what the coder last reported, item by item, as the command
// set writes it. It hears every broadcast of the link (hear(), called by the
// program before the application gets the broadcast) and keeps copies: the
// payloads live on the task's stack only during the broadcast.
//
// A get is answered from here and from nowhere else: never a guess. An item
// the coder has not reported since the program started is answered as not
// reported. The link's own state (LINK?) is kept from cmCommState,
// cmCommError and cmCommHealth: whether the coder answers, the last error
// text, and the seconds since the last completed cycle.
//
// The station file and the alarms (later) read the same model: it is the one
// place that knows what the coder reported.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CoderReadback {
public:
    // One link broadcast (command, info as the link sends them).
    void hear(std::uint16_t command, void* info);

    // "KEY=VALUE" for a key of the command set, from the last report; an
    // empty optional for a key the coder has not reported (or one this model
    // does not know: the caller tells them apart by the command set's keys).
    std::optional<std::string> value(const std::string& key) const;
    // Every reported value, one "KEY=VALUE" each, in the command set's order.
    std::vector<std::string> all() const;
    // LINK=... for LINK?.
    std::string link(std::int64_t nowNs) const;
};

// The program's one model (built on first use, never destroyed).
CoderReadback& coderReadback();

// The broadcasts through which the communication task tells every view what
// it read from the coder and what went wrong, and the record they carry.
//
// All of them go through commBroadcast, which the programs point at the
// application object: there they are evBroadcast messages that reach every
// view (cmCommState, which starts every cycle, only the views that listen
// for it), and nobody clears them. A notice and its payload live on the
// task's stack and are valid only while the broadcast is being delivered: a
// view copies what it keeps.
#pragma once
#include <cstdint>

enum : std::uint16_t {
    cmCommState = 101,     // CommNotice {link state 1 or 2, null}: a poll cycle starts
    cmCommReply = 102,     // CommNotice {item code, payload or null}
    cmCommExtReply = 103,  // CommNotice {sub-code, payload}
    cmCommError = 104,     // the error text itself (static storage)
    cmCommHealth = 108,    // CommNotice {coderSilent or coderAnswers, null}: the coder stopped or
                           // started answering (see CommTask::coderAnswering)
};

// cmCommHealth's codes.
enum : std::uint16_t { coderSilent = 0, coderAnswers = 1 };

struct CommNotice {
    std::uint16_t code;
    void* data;
};

void notifyCommState(std::uint16_t code, void* data);
void notifyCommReply(std::uint16_t code, void* data);
void notifyCommExtReply(std::uint16_t code, void* data);
void notifyCommError(const char* text);
void notifyCommHealth(std::uint16_t code);

// Where the link's broadcasts go: nowhere (null) until the program points
// this at its application (views/applicationlink.h), or a test at a
// recorder of its own.
extern void (*commBroadcast)(std::uint16_t command, void* info);

// The time value that cmTimeTick carries in its event's info field. The
// host's time_t is 64 bits wide; the pointer-sized field carries it whole,
// so the schedule keeps running past 2038.
#pragma once
#include <cstdint>
#include <ctime>

#include "tv/tevent.h"

static_assert(sizeof(std::intptr_t) >= sizeof(std::time_t), "the info field must hold a time_t");

inline void* timeTickInfo(std::time_t t)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(t));
}

inline std::time_t timeTickTime(const TEvent& event)
{
    return static_cast<std::time_t>(reinterpret_cast<std::intptr_t>(event.message.infoPtr));
}

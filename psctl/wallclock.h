// psctl's wall clock: the host's CLOCK_REALTIME, which the clock on the top
// line and the schedule's ticks run on, its text, and the event loop's wait
// for the next second.
//
// One source for both: the seconds of idle()'s ticks and the deadline of
// the wait are read from the same clock, so the loop wakes when the second
// has turned and the tick comes at once (time(), which reads the kernel's
// coarse clock, can still show the old second for a few milliseconds
// after the turn).
#pragma once
#include <ctime>
#include <string>

#include "tv/tbackend.h"

// The current wall-clock time; a test may point this at a clock of its own.
extern std::timespec (*wallClock)();
std::timespec systemWallClock();

// The clock line for t in local time, as asctime writes it but with the day
// of the month in two digits: "Mon Jan 03 09:05:07 1994\n". Empty when the
// time has no local form.
std::string clockText(std::time_t t);

// What the event loop sleeps on: the link's descriptor and deadline
// (linkIdleWait), and the start of the next whole second of the wall clock,
// whichever comes first. For TProgram::idleWaitHook.
TIdleWait psctlIdleWait();

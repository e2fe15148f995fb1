// The UI event loop's wait on the link: what pc/ names (pc::idleWait) as the
// UI's TIdleWait, for TProgram::idleWaitHook.
//
//     TProgram::idleWaitHook = linkIdleWait;
//
// The terminal backend sleeps in poll time, whole milliseconds rounded up,
// which would hold up every character of an in-process line (no descriptor,
// one deadline per 1.25 ms character) by up to a millisecond and cost the
// link several percent of its rate. So when pc/ names a deadline but no
// descriptor, the deadline is put on a timerfd of our own and that becomes
// the descriptor: the loop then wakes on the exact nanosecond. With a host
// line's descriptor the deadline stays as it is (its characters wake the
// loop through the descriptor). While a TestClock is installed the deadline
// is in test time and goes through unchanged.
//
// Failure: without a timerfd (creation failed) the plain deadline is used.
#pragma once
#include "tv/tbackend.h"

TIdleWait linkIdleWait();

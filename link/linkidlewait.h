// The UI event loop's wait on the link: what pc/ names (pc::idleWait) as the
// UI's TIdleWait, for TProgram::idleWaitHook.
//
//     TProgram::idleWaitHook = linkIdleWait;
//
// The descriptor is the host line's (its characters wake the loop; the
// backend calls fdReady when it finds it readable, and only then is the
// device read); the deadline is the next instant the line wants a call into
// pc/ (the characters the driver waits for can be in, its time-out is
// decided, an in-process line's queue has room again, a reopen attempt).
#pragma once
#include "tv/tbackend.h"

TIdleWait linkIdleWait();

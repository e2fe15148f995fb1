// The UI event loop's wait on the link: what pc/ names (pc::idleWait) as the
// UI's TIdleWait, for TProgram::idleWaitHook.
//
//     TProgram::idleWaitHook = linkIdleWait;
//
// The descriptor is the host line's (its characters wake the loop); the
// deadline is the next instant the line wants a call into pc/ (an in-process
// line's next character, a reopen attempt, a tick while the UART listens).
#pragma once
#include "tv/tbackend.h"

TIdleWait linkIdleWait();

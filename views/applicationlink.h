// Where the user interface meets the link: the link's broadcasts delivered
// to the application object, and the UI event loop's wait on the line. The
// link knows nothing of the UI; the programs connect the two at start:
//
//     commBroadcast = broadcastToApplication;
//     TProgram::idleWaitHook = linkIdleWait;
//
// broadcastToApplication: message() to the application object with
// evBroadcast, which reaches every view; cmCommState, which starts every
// poll cycle, goes only to the views that listen for it
// (views/commcyclelistener.h). Dropped while there is no application
// (before it is built and after it is gone).
//
// linkIdleWait: what pc/ names (pc::idleWait) as the UI's TIdleWait. The
// descriptor is the host line's (its characters wake the loop; the backend
// calls its ready when it finds it readable, and only then is the device
// read); the deadline is the next instant the line wants a call into pc/
// (the characters the driver waits for can be in, its time-out is decided,
// an in-process line's queue has room again, a reopen attempt).
//
// idleService: what else the programs' idle time serves, after the link
// (the command channel and its feeds: views/programcontrol.h); null, as in
// the tests, for nothing. The applications call serveIdle() at the end of
// their idle().
//
// endOfRunStatus: said once the screen is gone, where it stays on the
// terminal (and in the journal): why the coder's port could not be used,
// if it could not when the program ended. The exit status that says so: 1
// then, else 0.
#pragma once
#include <cstdint>

#include "tv/tbackend.h"

void broadcastToApplication(std::uint16_t command, void* info);
TIdleWait linkIdleWait();

extern void (*idleService)();
void serveIdle();

int endOfRunStatus(const char* program);

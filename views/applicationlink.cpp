#include "views/applicationlink.h"

#include "link/commnotice.h"
#include "pc/platform.h"
#include "tv/tprogram.h"
#include "tv/tview.h"
#include "views/commcyclelistener.h"

void broadcastToApplication(std::uint16_t command, void* info)
{
    if (command == cmCommState)
        CommCycleListener::cycleStarts(info);
    else
        message(TProgram::application, evBroadcast, command, info);
}

TIdleWait linkIdleWait()
{
    const pc::TIdleWaitInfo w = pc::idleWait();
    TIdleWait wait;
    wait.addFd(w.fd, pc::lineReadable);
    wait.addDeadline(w.deadlineNs);
    return wait;
}

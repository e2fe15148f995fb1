#include "views/applicationlink.h"

#include "pc/platform.h"
#include "tv/tprogram.h"
#include "tv/tview.h"

void broadcastToApplication(std::uint16_t command, void* info)
{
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

#include "views/applicationlink.h"

#include <cstdio>
#include <string>

#include "link/commnotice.h"
#include "link/serialport.h"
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

void (*idleService)() = nullptr;

void serveIdle()
{
    if (idleService != nullptr)
        idleService();
}

int endOfRunStatus(const char* program)
{
    const std::string problem = SerialPort::lineProblem();
    if (problem.empty())
        return 0;
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    return 1;
}

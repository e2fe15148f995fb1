// psctl: the PS scheduling program for the RDS coder Q47VRT2.
#include <cstdio>
#include <ctime>

#include "coder/simattach.h"
#include "link/commtask.h"
#include "psctl/abusedpswindow.h"
#include "psctl/pscontrolapp.h"
#include "psctl/schedulefile.h"
#include "psctl/schedulelock.h"
#include "psctl/wallclock.h"

int main()
{
    // One psctl per schedule: a second one would save over the first's.
    ScheduleLock lock(scheduleFileName);
    if (lock.state() == ScheduleLock::State::inUse) {
        std::fprintf(stderr, "psctl: %s\n", lock.message().c_str());
        return 1;
    }
    tzset();

    // RDS_COM1=sim: the built-in coder is COM1's line, before the link starts.
    attachSimulatedCoders(CoderVariant::q47vrt2);
    commTask.profile = CommTask::Profile::psctl;
    // The event loop sleeps until the line's next event or the next second.
    TProgram::idleWaitHook = psctlIdleWait;

    {
        PsControlApp app;
        app.run();
    }
    // The screen is gone: a schedule that could not be saved is said here.
    if (!AbusedPsWindow::unsavedReason().empty()) {
        std::fprintf(stderr, "psctl: the schedule was not saved: %s\n", AbusedPsWindow::unsavedReason().c_str());
        return 1;
    }
    return 0;
}

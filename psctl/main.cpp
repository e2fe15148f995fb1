// psctl: the PS scheduling program for the RDS coder Q47VRT2.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

#include "coder/simattach.h"
#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/serialport.h"
#include "psctl/abusedpswindow.h"
#include "psctl/pscontrolapp.h"
#include "psctl/schedulesite.h"
#include "psctl/wallclock.h"
#include "views/applicationlink.h"

int main()
{
    // A file-size limit (ulimit -f) must make a save fail with EFBIG, which
    // the save reports, not kill the program with the terminal raw.
    std::signal(SIGXFSZ, SIG_IGN);

    // The lock, the directory and the schedule, before the terminal is
    // taken: what stops psctl, or what the operator must know, is said here.
    ScheduleSite site;
    if (const std::string why = site.open(); !why.empty()) {
        std::fprintf(stderr, "psctl: %s\n", why.c_str());
        return 1;
    }
    if (const std::string warning = site.warning(); !warning.empty())
        std::fprintf(stderr, "psctl: %s\n", warning.c_str());
    tzset();

    // RDS_COM1=sim: the built-in coder is COM1's line, before the link starts.
    attachSimulatedCoders(CoderVariant::q47vrt2);
    commTask.profile = CommTask::Profile::psctl;
    // The link's broadcasts go to the application; the event loop sleeps
    // until the line's next event or the next second.
    commBroadcast = broadcastToApplication;
    TProgram::idleWaitHook = psctlIdleWait;

    {
        PsControlApp app(site.file());
        app.run();
    }
    // The screen is gone: what the operator must still know is said here,
    // where it stays on the terminal.
    int status = 0;
    if (const std::string& note = site.file().backupNote(); !note.empty())
        std::fprintf(stderr, "psctl: %s\n", note.c_str());
    if (!AbusedPsWindow::unsavedReason().empty()) {
        std::fprintf(stderr, "psctl: the schedule was not saved: %s\n", AbusedPsWindow::unsavedReason().c_str());
        status = 1;
    }
    const std::string problem = SerialPort::lineProblem();
    if (!problem.empty())
        std::fprintf(stderr, "psctl: %s\n", problem.c_str());
    return status;
}

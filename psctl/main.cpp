// psctl: the PS scheduling program for the RDS coder Q47VRT2.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

#include "coder/simattach.h"
#include "link/commtask.h"
#include "psctl/abusedpswindow.h"
#include "psctl/pscommandextension.h"
#include "psctl/pscontrolapp.h"
#include "psctl/schedulesite.h"
#include "psctl/wallclock.h"
#include "pc/platform.h"
#include "tv/backends/backendchoice.h"
#include "tv/backends/headlessbackend.h"
#include "views/applicationlink.h"
#include "views/programcontrol.h"
#include "views/programlog.h"
#include "views/programoptions.h"

namespace {

const ProgramAbout about = {
    "psctl",
    "Run the weekly schedule of free PS texts on the RDS coder Q47VRT2 on COM1.",
    "The schedule is abusedps.txt in the current directory, read at start and\n"
    "written at the end (Alt-X, SIGTERM); abusedps.txt.lock keeps a second psctl\n"
    "off the directory. Besides the command set, the channel takes INSERT=text\n"
    "(the text at once, the schedule held) and RESUME (the schedule goes on).\n"
    "Exit status 1 also when the directory cannot hold the schedule or the\n"
    "schedule could not be saved.\n",
};

}  // namespace

int main(int argc, char** argv)
{
    // Nothing of the site is touched before the options are known:
    // --help and --version make no file and take no lock.
    ProgramOptions options;
    if (const int status = takeProgramOptions(argc, argv, about, options); status >= 0)
        return status;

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
    PsCommandExtension extension;
    ProgramControl control(options, &extension, psctlIdleWait);
    if (const std::string why = control.start(); !why.empty()) {
        std::fprintf(stderr, "psctl: %s\n", why.c_str());
        return 1;
    }
    // Only now the coder's port: nothing of it was touched before the
    // program knew it would run.
    pc::open();
    if (options.headless) {
        chosenBackend = makeHeadlessBackend;
        enableProgramLog("psctl");
        programLog(programStartText(about.name, control.describe()));
    }
    // The link's broadcasts go to the channel's model and the application;
    // the event loop sleeps until the line's or the channel's next event or
    // the next second.
    control.connect();
    {
        PsControlApp app(site.file(), !options.headless);
        extension.attach(app.scheduleWindow);
        app.run();
        extension.attach(nullptr);
    }
    control.stop();
    if (!control.note().empty())
        std::fprintf(stderr, "%s: %s\n", about.name, control.note().c_str());
    // The screen is gone: what the operator must still know is said here,
    // where it stays on the terminal.
    int status = 0;
    if (const std::string& note = site.file().backupNote(); !note.empty())
        std::fprintf(stderr, "psctl: %s\n", note.c_str());
    if (!AbusedPsWindow::unsavedReason().empty()) {
        std::fprintf(stderr, "psctl: the schedule was not saved: %s\n", AbusedPsWindow::unsavedReason().c_str());
        status = 1;
    }
    programLog("ended");
    return endOfRunStatus("psctl") != 0 ? 1 : status;
}

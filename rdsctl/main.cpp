// rdsctl: control program for the RDS coder Q47.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "coder/simattach.h"
#include "pc/platform.h"
#include "tv/backends/backendchoice.h"
#include "tv/backends/headlessbackend.h"
#include "views/applicationlink.h"
#include "views/programcontrol.h"
#include "views/programlog.h"
#include "views/programoptions.h"
#include "rdsctl/rdscontrolapp.h"

namespace {

const ProgramAbout about = {
    "rdsctl",
    "Operate the RDS coder Q47 on COM1: PI, PS names, radiotext, PTY, TP/TA,\n"
    "music/speech, decoder information, AF lists, the local time difference and\n"
    "the coder's hardware, in a full-screen terminal program or as a service\n"
    "(--headless) that other programs command through its channel.",
    "",
};

}  // namespace

int main(int argc, char** argv)
{
    ProgramOptions options;
    if (const int status = takeProgramOptions(argc, argv, about, options); status >= 0)
        return status;

    // RDS_COM1=sim: the built-in coder is COM1's line, before the link starts.
    attachSimulatedCoders(CoderVariant::q47);
    // The channel before the terminal: what keeps it from starting (another
    // rdsctl serves this port) is said where the operator reads it.
    ProgramControl control(options, nullptr, linkIdleWait);
    if (const std::string why = control.start(); !why.empty()) {
        std::fprintf(stderr, "rdsctl: %s\n", why.c_str());
        return 1;
    }
    // Only now the coder's port: nothing of it was touched before the
    // program knew it would run.
    pc::open();
    if (options.headless) {
        chosenBackend = makeHeadlessBackend;
        enableProgramLog("rdsctl");
        programLog(programStartText(about.name, control.describe()));
    }
    // The link's broadcasts go to the channel's model and the application;
    // the event loop sleeps until the line's or the channel's next event.
    control.connect();
    {
        RdsControlApp app;
        app.run();
    }
    control.stop();
    if (!control.note().empty())
        std::fprintf(stderr, "%s: %s\n", about.name, control.note().c_str());
    programLog("ended");
    // The status line said it while the program ran; said again once the
    // terminal is given back, it stays on the operator's screen.
    return endOfRunStatus("rdsctl");
}

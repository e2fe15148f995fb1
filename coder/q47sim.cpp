// q47sim: the simulated RDS coder on a pseudo-terminal, for a program in
// another terminal (RDS_COM1=PATH rdsctl), for demos, training and the
// end-to-end tests.
//
// The pieces: the pty (coder/simpty.h), the --link path (coder/ptylink.h),
// the signals (coder/q47simsignals.h), the outputs (coder/q47simair.h,
// coder/outputfile.h), and the loop that serves the line and keeps the
// stats file (coder/q47simserver.h). Ending q47sim closes the master, which
// the program sees as the cable pulled; a new q47sim on the same --link
// path is the cable plugged back in.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "coder/outputfile.h"
#include "coder/ptylink.h"
#include "coder/q47simair.h"
#include "coder/q47simoptions.h"
#include "coder/q47simserver.h"
#include "coder/q47simsignals.h"
#include "coder/simpty.h"

namespace {

int fail(const std::string& what)
{
    std::fprintf(stderr, "q47sim: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Q47SimOptions options;
    const std::string error = parseQ47SimOptions(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "q47sim: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(q47simUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(q47simVersion(), stdout);
        return 0;
    }
    Q47SimSignals::install();

    SimPty pty;
    std::string what;
    if (!pty.open(what))
        return fail(what);

    // Every output is opened, and the stats file written once, before the
    // link is made: one that cannot be had ends q47sim with no link left.
    OutputFile commandLog;
    if (!options.commands.empty()) {
        if (const std::string e = commandLog.open(options.commands, "q47sim: --commands " + options.commands);
            !e.empty()) {
            std::fprintf(stderr, "q47sim: --commands: %s\n", e.c_str());
            return 1;
        }
    }
    AirOutputs air;
    if (const std::string e = air.open(options, "q47sim on " + pty.slavePath() + " - receiver"); !e.empty()) {
        std::fprintf(stderr, "q47sim: %s\n", e.c_str());
        return 1;
    }
    Q47SimServer server(options, pty.master(), commandLog, air);
    if (!server.writeStats().empty())
        return 1;  // said why

    PtyLink link;
    if (!options.link.empty() && !link.make(options.link, pty.slavePath(), what))
        return fail(what);
    std::fprintf(options.stdoutTaken() ? stderr : stdout, "%s\n", pty.slavePath().c_str());
    std::fflush(stdout);

    const int status = server.run();
    air.finish();
    commandLog.close();
    link.remove();
    return status;  // the pty closes: the cable pulled
}

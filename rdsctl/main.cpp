// rdsctl: control program for the RDS coder Q47.
#include <cstdio>
#include <string>

#include "coder/simattach.h"
#include "views/applicationlink.h"
#include "link/commnotice.h"
#include "link/serialport.h"
#include "rdsctl/rdscontrolapp.h"

int main()
{
    // RDS_COM1=sim: the built-in coder is COM1's line, before the link starts.
    attachSimulatedCoders(CoderVariant::q47);
    // The link's broadcasts go to the application; the event loop sleeps
    // until the line's next event, not a fixed slice.
    commBroadcast = broadcastToApplication;
    TProgram::idleWaitHook = linkIdleWait;

    {
        RdsControlApp app;
        app.run();
    }
    // The status line said it while the program ran; said again once the
    // terminal is given back, it stays on the operator's screen.
    const std::string problem = SerialPort::lineProblem();
    if (!problem.empty())
        std::fprintf(stderr, "rdsctl: %s\n", problem.c_str());
    return 0;
}

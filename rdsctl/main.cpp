// rdsctl: control program for the RDS coder Q47.
#include "coder/simattach.h"
#include "link/linkidlewait.h"
#include "rdsctl/rdscontrolapp.h"

int main()
{
    // RDS_COM1=sim: the built-in coder is COM1's line, before the link starts.
    attachSimulatedCoders(CoderVariant::q47);
    // The event loop sleeps until the line's next event, not a fixed slice.
    TProgram::idleWaitHook = linkIdleWait;

    RdsControlApp app;
    app.run();
    return 0;
}

// rdsctl: control program for the RDS coder Q47.
#include "rdsctl/rdscontrolapp.h"

int main()
{
    RdsControlApp app;
    app.run();
    return 0;
}

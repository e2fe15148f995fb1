#include "link/linkidlewait.h"

#include "pc/platform.h"

TIdleWait linkIdleWait()
{
    const pc::TIdleWaitInfo w = pc::idleWait();
    return TIdleWait{w.fd, w.deadlineNs, w.fd >= 0 ? pc::lineReadable : nullptr};
}

// The programs' link objects. Their order here is their construction order:
// the port first, then the task that uses it; static destruction runs the
// other way, so the task parks before the port is released.
#include "link/commtask.h"

SerialPort coderPort(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
CommTask commTask(coderPort);

void queueRequest(TxRequest* request)
{
    commTask.queueRequest(request);
}

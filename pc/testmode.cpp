// Linked into test programs (library pc_testing): the machine then opens no
// host device at start, COM1 and COM2 are unconnected UARTs with their bases
// in the COM table, and an access to ports 0..6 aborts the test.
#include "pc/machine.h"

namespace pc::detail {

bool hostDevicesAtStart()
{
    return false;
}

}  // namespace pc::detail

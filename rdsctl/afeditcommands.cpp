#include "rdsctl/afeditcommands.h"

#include "tv/tview.h"

void deliverEvent(TView* receiver, ushort what, ushort command, std::int32_t info)
{
    if (receiver == nullptr)
        return;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = nullptr;
    event.message.infoLong = info;
    receiver->handleEvent(event);
}

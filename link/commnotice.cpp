#include "link/commnotice.h"

#include "tv/tprogram.h"
#include "tv/tview.h"

void broadcastToApplication(std::uint16_t command, void* info)
{
    message(TProgram::application, evBroadcast, command, info);
}

void (*commBroadcast)(std::uint16_t command, void* info) = broadcastToApplication;

namespace {

void notify(std::uint16_t command, std::uint16_t code, void* data)
{
    CommNotice notice{code, data};
    commBroadcast(command, &notice);
}

}  // namespace

void notifyCommState(std::uint16_t code, void* data)
{
    notify(cmCommState, code, data);
}

void notifyCommReply(std::uint16_t code, void* data)
{
    notify(cmCommReply, code, data);
}

void notifyCommExtReply(std::uint16_t code, void* data)
{
    notify(cmCommExtReply, code, data);
}

void notifyCommError(const char* text)
{
    commBroadcast(cmCommError, const_cast<char*>(text));
}

void notifyCommHealth(std::uint16_t code)
{
    notify(cmCommHealth, code, nullptr);
}

#include "link/commnotice.h"

void (*commBroadcast)(std::uint16_t command, void* info) = nullptr;

namespace {

void notify(std::uint16_t command, std::uint16_t code, void* data)
{
    CommNotice notice{code, data};
    if (commBroadcast != nullptr)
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
    if (commBroadcast != nullptr)
        commBroadcast(cmCommError, const_cast<char*>(text));
}

void notifyCommHealth(std::uint16_t code)
{
    notify(cmCommHealth, code, nullptr);
}

#include "psctl/psrequests.h"

#include <algorithm>
#include <cstring>

#include "link/commtask.h"
#include "link/framechannel.h"
#include "link/itemcodes.h"
#include "psctl/commands.h"
#include "tv/tprogram.h"

PsTextListRequest::PsTextListRequest(std::uint16_t capacity) : capacity_(std::min(capacity, maxCapacity)) {}

std::vector<std::uint8_t> PsTextListRequest::payload() const
{
    const std::uint16_t n = std::min(length, capacity());
    std::vector<std::uint8_t> p(4u + n);
    p[1] = item::psTexts;
    p[2] = static_cast<std::uint8_t>(n >> 8);
    p[3] = static_cast<std::uint8_t>(n);
    std::memcpy(p.data() + 4, texts, n);
    return p;
}

std::uint16_t PsTextListRequest::transmit(FrameChannel& channel)
{
    const std::uint16_t n = std::min(length, capacity());
    std::memcpy(sending_, texts, n);

    channel.beginFrame(static_cast<std::uint16_t>(n + 4));
    channel.putByte(0);
    channel.putByte(item::psTexts);
    channel.putByte(static_cast<std::uint8_t>(n >> 8));
    channel.putByte(static_cast<std::uint8_t>(n));
    channel.putBytes(sending_, n);
    const std::uint16_t result = channel.endCommand();
    // A list rebuilt while this frame was on the wire goes in a frame of its
    // own next: only that one's acknowledgement tells that the coder has
    // the current list.
    const bool current = std::min(length, capacity()) == n && std::memcmp(texts, sending_, n) == 0;
    if (result == 0 && current)
        message(TProgram::application, evBroadcast, cmPsListSent, this);
    return result;
}

PsTextListRequest scheduleRequest(scheduleListCapacity);
PsTextListRequest insertRequest(insertListCapacity);
PsGroupsRequest psGroupsRequest;

void (*queuePsRequest)(TxRequest* request) = queueRequest;

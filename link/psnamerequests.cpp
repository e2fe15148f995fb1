#include "link/psnamerequests.h"

#include <algorithm>
#include <cstring>

#include "link/framechannel.h"
#include "link/itemcodes.h"

std::uint16_t PsGroupsRequest::transmit(FrameChannel& channel)
{
    const std::uint16_t words[] = {item::extended, subcode::psNames, 0, count};
    channel.beginFrame(sizeof words);
    channel.putWords(words, 4);
    return channel.endCommand();
}

std::uint16_t PsListRequest::transmit(FrameChannel& channel)
{
    const std::uint16_t n = std::min(count, maxNames);
    char copy[maxNames * 8];
    std::memcpy(copy, names, static_cast<std::size_t>(n) * 8);
    const std::uint16_t words[] = {item::extended, subcode::psNames, n};
    channel.beginFrame(static_cast<std::uint16_t>(8 * n + 6));
    channel.putWords(words, 3);
    channel.putBytes(copy, static_cast<std::uint16_t>(8 * n));
    return channel.endCommand();
}

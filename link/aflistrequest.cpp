#include "link/aflistrequest.h"

#include <algorithm>
#include <cstring>

#include "link/framechannel.h"
#include "link/itemcodes.h"

AfListRequest::AfListRequest() : data{} {}

std::uint16_t AfListRequest::transmit(FrameChannel& channel)
{
    // The copy lives on the task's stack for the length of the frame.
    AfListData frame;
    frame.count = std::min(data.count, AfListData::capacity);
    std::memcpy(frame.codes, data.codes, frame.count);

    channel.beginFrame(static_cast<std::uint16_t>(frame.count + 4));
    channel.putByte(static_cast<std::uint8_t>(item::afList >> 8));
    channel.putByte(static_cast<std::uint8_t>(item::afList & 0xFF));
    channel.putByte(static_cast<std::uint8_t>(frame.count >> 8));
    channel.putByte(static_cast<std::uint8_t>(frame.count & 0xFF));
    channel.putBytes(frame.codes, frame.count);
    return channel.endCommand();
}

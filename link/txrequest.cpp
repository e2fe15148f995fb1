#include "link/txrequest.h"

#include "link/framechannel.h"

namespace {

void putWord(FrameChannel& channel, std::uint16_t word)
{
    channel.putByte(static_cast<std::uint8_t>(word >> 8));
    channel.putByte(static_cast<std::uint8_t>(word & 0xFF));
}

}  // namespace

std::uint16_t CodeRequest::transmit(FrameChannel& channel)
{
    const auto word = static_cast<std::uint16_t>(code | value);
    channel.beginFrame(2);
    putWord(channel, word);
    return channel.endCommand();
}

std::uint16_t ValueRequest::transmit(FrameChannel& channel)
{
    const std::uint16_t c = code;
    const std::uint16_t v = value;
    channel.beginFrame(4);
    putWord(channel, c);
    putWord(channel, v);
    return channel.endCommand();
}

std::uint16_t ExtValueRequest::transmit(FrameChannel& channel)
{
    const std::uint16_t c = code;
    const std::uint16_t v = value;
    channel.beginFrame(6);
    putWord(channel, 0);
    putWord(channel, c);
    putWord(channel, v);
    return channel.endCommand();
}

#include "link/textrequest.h"

#include <cstring>

#include "link/framechannel.h"
#include "link/itemcodes.h"

std::uint16_t TextRequest::transmit(FrameChannel& channel)
{
    const std::uint16_t c = code;
    const std::uint16_t n = c == item::textA32 || c == item::textB32 ? 32 : 64;
    char copy[64];
    std::memcpy(copy, text, n);

    channel.beginFrame(static_cast<std::uint16_t>(n + 2));
    channel.putWords(&c, 1);
    channel.putBytes(copy, n);
    return channel.endCommand();
}

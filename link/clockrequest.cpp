#include "link/clockrequest.h"

#include "link/framechannel.h"
#include "link/itemcodes.h"

namespace {

std::time_t systemTime()
{
    return std::time(nullptr);
}

}  // namespace

std::time_t (*ClockRequest::now)() = systemTime;

std::uint16_t ClockRequest::transmit(FrameChannel& channel)
{
    // The time is taken before the frame begins, like every request's data:
    // nothing the UI does while the frame is on the wire can change it.
    const std::time_t t = now();
    std::tm local{};
    localtime_r(&t, &local);
    bytes[0] = static_cast<std::uint8_t>(local.tm_sec);
    bytes[1] = static_cast<std::uint8_t>(local.tm_min);
    bytes[2] = static_cast<std::uint8_t>(local.tm_hour);
    bytes[3] = static_cast<std::uint8_t>(local.tm_mday);
    bytes[4] = static_cast<std::uint8_t>(local.tm_mon);
    bytes[5] = static_cast<std::uint8_t>(local.tm_year);   // years since 1900, cut to 8 bits
    bytes[6] = static_cast<std::uint8_t>(local.tm_wday);
    std::uint8_t copy[7];
    for (int i = 0; i < 7; ++i)
        copy[i] = bytes[i];

    const std::uint16_t head[] = {item::extended, subcode::clock};
    channel.beginFrame(11);
    channel.putWords(head, 2);
    channel.putBytes(copy, sizeof copy);
    return channel.endCommand();
}

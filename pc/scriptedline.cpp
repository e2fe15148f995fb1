#include "pc/scriptedline.h"

#include "pc/platform.h"

namespace pc {

void ScriptedLine::arrive(std::int32_t tick, std::uint8_t byte, std::uint8_t errors)
{
    if (!arrivals_.empty() && arrivals_.back().tick > tick)
        tick = arrivals_.back().tick;
    arrivals_.push_back({tick, byte, errors});
}

void ScriptedLine::arrive(std::int32_t tick, std::initializer_list<std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes)
        arrive(tick, b);
}

void ScriptedLine::arrive(std::int32_t tick, const std::vector<std::uint8_t>& bytes)
{
    for (std::uint8_t b : bytes)
        arrive(tick, b);
}

std::vector<std::uint8_t> ScriptedLine::sentBytes() const
{
    std::vector<std::uint8_t> out;
    out.reserve(sent_.size());
    for (const Sent& s : sent_)
        out.push_back(s.byte);
    return out;
}

void ScriptedLine::setFormat(const LineFormat& format)
{
    format_ = format;
    ++formatChanges_;
}

void ScriptedLine::setModemControl(bool dtr, bool rts)
{
    dtr_ = dtr;
    rts_ = rts;
}

bool ScriptedLine::receive(std::uint8_t& data, std::uint8_t& errors)
{
    if (arrivals_.empty() || arrivals_.front().tick > currentTick())
        return false;
    data = arrivals_.front().byte;
    errors = arrivals_.front().errors;
    arrivals_.pop_front();
    return true;
}

void ScriptedLine::transmit(std::uint8_t byte)
{
    sent_.push_back({byte, rts_, dtr_, currentTick(), format_});
    if (onSend) {
        // Copy: the handler may send, arrive or clear, and sent_ may grow.
        const Sent s = sent_.back();
        onSend(s);
    }
}

TIdleWaitInfo ScriptedLine::idleWait(const DriverWait& driver)
{
    TIdleWaitInfo w;
    if (!arrivals_.empty())
        w.deadlineNs = tickDeadlineNs(arrivals_.front().tick);
    if (driver.giveUpNs >= 0 && (w.deadlineNs < 0 || driver.giveUpNs < w.deadlineNs))
        w.deadlineNs = driver.giveUpNs;
    return w;
}

}  // namespace pc

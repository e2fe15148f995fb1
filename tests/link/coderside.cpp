#include "tests/link/coderside.h"

namespace coderside {

framecheck::Block frameCheck(const Bytes& frame)
{
    framecheck::Block check{};
    if (frame.size() < 14)
        return check;
    const std::size_t length = static_cast<std::size_t>(frame[2] << 8 | frame[3]);
    framecheck::enter(check, frame[2]);
    framecheck::enter(check, frame[3]);
    for (std::size_t i = 0; i < length && 9 + i < frame.size(); ++i)
        framecheck::enter(check, frame[9 + i]);
    return check;
}

Bytes commandFrame(const Bytes& payload)
{
    const auto length = static_cast<std::uint16_t>(payload.size());
    const auto complement = static_cast<std::uint16_t>(~length);
    Bytes frame{static_cast<std::uint8_t>(complement >> 8), static_cast<std::uint8_t>(complement & 0xFF)};
    framecheck::Block check{};
    for (std::uint8_t b : {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)}) {
        frame.push_back(b);
        framecheck::enter(check, b);
    }
    frame.insert(frame.end(), check.begin(), check.end());
    for (std::uint8_t b : payload) {
        frame.push_back(b);
        framecheck::enter(check, b);
    }
    frame.insert(frame.end(), check.begin(), check.end());
    return frame;
}

Reply& Reply::byte(std::uint8_t b)
{
    out.push_back(b);
    framecheck::enter(check, b);
    return *this;
}

Reply& Reply::word(std::uint16_t w)
{
    return byte(static_cast<std::uint8_t>(w >> 8)).byte(static_cast<std::uint8_t>(w & 0xFF));
}

Reply& Reply::bytes(const Bytes& b)
{
    for (std::uint8_t x : b)
        byte(x);
    return *this;
}

Reply& Reply::text(const std::string& s, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        byte(i < s.size() ? static_cast<std::uint8_t>(s[i]) : ' ');
    return *this;
}

Reply& Reply::block()
{
    out.insert(out.end(), check.begin(), check.end());
    return *this;
}

Bytes ack(const Bytes&, const framecheck::Block& check)
{
    return Bytes(check.begin(), check.end());
}

Bytes silence(const Bytes&, const framecheck::Block&)
{
    return {};
}

Bytes endOnly(const Bytes&, const framecheck::Block& check)
{
    return Reply(check).endItem().out;
}

Response replies(std::function<void(Reply&)> fill)
{
    return [fill](const Bytes&, const framecheck::Block& check) {
        Reply reply(check);
        fill(reply);
        return reply.endItem().out;
    };
}

bool isPoll(const Bytes& frame)
{
    return frame.size() == 18 && frame[2] == 0 && frame[3] == 4 && frame[9] == 0 && frame[10] == 0;
}

ScriptedCoder::ScriptedCoder() = default;

void ScriptedCoder::step()
{
    const Bytes sent = testline::takeSent();
    pending_.insert(pending_.end(), sent.begin(), sent.end());
    bool moved = !sent.empty();
    if (pending_.size() >= 4) {
        const std::size_t total = 14 + static_cast<std::size_t>(pending_[2] << 8 | pending_[3]);
        const bool listening = testline::mcr() == 0x09;
        if (pending_.size() >= total && listening) {
            const Bytes frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
            frames.push_back(frame);
            Response response;
            if (!script.empty()) {
                response = script.front();
                script.erase(script.begin());
            } else if (silent) {
                response = silence;
            } else {
                response = isPoll(frame) ? Response(endOnly) : Response(ack);
            }
            const Bytes answer = response(frame, frameCheck(frame));
            testline::feed(answer);
            moved = moved || !answer.empty();
        }
    }
    if (!moved)
        testline::advance(1);
}

bool runUntil(Coroutine& task, ScriptedCoder& coder, const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit; ++i) {
        if (done())
            return true;
        task.resume(1);
        coder.step();
    }
    return done();
}

}  // namespace coderside

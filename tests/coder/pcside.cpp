#include "tests/coder/pcside.h"

namespace {

struct Reader {
    const Bytes& in;
    std::size_t pos = 0;
    framecheck::Block check;
    bool failed = false;

    std::uint8_t byte()
    {
        if (pos >= in.size()) {
            failed = true;
            return 0xFF;
        }
        const std::uint8_t b = in[pos++];
        framecheck::enter(check, b);
        return b;
    }
    std::uint16_t word()
    {
        const std::uint16_t hi = byte();
        return static_cast<std::uint16_t>(hi << 8 | byte());
    }
    void take(Bytes& data, std::size_t n)
    {
        for (std::size_t i = 0; i < n && !failed; ++i)
            data.push_back(byte());
    }
    void takeWord(Bytes& data, std::uint16_t* value = nullptr)
    {
        const std::uint16_t w = word();
        data.push_back(static_cast<std::uint8_t>(w >> 8));
        data.push_back(static_cast<std::uint8_t>(w));
        if (value)
            *value = w;
    }
    bool verify()
    {
        if (pos + 5 > in.size()) {
            failed = true;
            return false;
        }
        for (std::size_t i = 0; i < 5; ++i)
            if (in[pos + i] != check[i])
                return false;
        pos += 5;
        return true;
    }
};

bool noPayload(std::uint16_t c)
{
    return (c >= 16 && c <= 21) || c == 26 || c == 27 || (c >= 48 && c <= 63) ||
           (c >= 144 && c <= 151) || (c >= 160 && c <= 239) || (c >= 256 && c <= 287);
}

}  // namespace

const ReplyItem* ReplyReading::psList() const
{
    for (const ReplyItem& i : items)
        if (i.code == 0 && i.sub == 11 && (i.data[0] | i.data[1]) != 0)
            return &i;
    return nullptr;
}

const ReplyItem* ReplyReading::psGroups() const
{
    for (const ReplyItem& i : items)
        if (i.code == 0 && i.sub == 11 && (i.data[0] | i.data[1]) == 0)
            return &i;
    return nullptr;
}

ReplyReading readReplies(const Bytes& poll, const Bytes& reply)
{
    ReplyReading r;
    Reader rd{reply, 0, frameCheck(poll)};
    for (;;) {
        ReplyItem item{rd.word(), 0, {}};
        const std::uint16_t c = item.code;
        std::uint16_t n = 0;
        std::string format;
        if (c == 0) {
            item.sub = rd.word();
            switch (item.sub) {
            case 0: break;
            case 3: rd.take(item.data, 16); break;
            case 4:
            case 5: rd.takeWord(item.data); break;
            case 11:
                rd.takeWord(item.data, &n);
                if (n == 0)
                    rd.takeWord(item.data);
                else
                    rd.take(item.data, 8u * n);
                break;
            default: format = "format error: sub-code " + std::to_string(item.sub);
            }
        } else if (c == 1 || c == 7) {
            rd.takeWord(item.data, &n);
            if (n > (c == 1 ? 1024 : 2048))
                format = "format error: item " + std::to_string(c) + " length " + std::to_string(n);
            else
                rd.take(item.data, n);
        } else if (c == 2) {
            rd.take(item.data, 8);
        } else if (c == 3 || c == 4 || c == 5 || (c >= 240 && c <= 255)) {
            rd.takeWord(item.data);
        } else if (c == 6) {
            rd.take(item.data, 4);
        } else if (c >= 22 && c <= 25) {
            rd.take(item.data, c < 24 ? 32 : 64);
        } else if (!noPayload(c)) {
            format = "format error: item " + std::to_string(c);
        }
        if (rd.failed) {
            r.error = "reply ends inside an item";
            return r;
        }
        if (!format.empty()) {
            r.error = format;
            return r;
        }
        if (!rd.verify()) {
            r.error = rd.failed ? "reply ends inside a check block"
                                : "check block of item " + std::to_string(c) + " wrong";
            return r;
        }
        if (c == 0 && item.sub == 0) {
            r.ended = true;
            if (rd.pos != reply.size())
                r.error = "bytes after the end item";
            return r;
        }
        r.items.push_back(std::move(item));
    }
}

std::vector<OutByte> Line::exchange(const Bytes& payload)
{
    for (std::uint8_t b : commandFrame(payload)) {
        coder.receive(b, now);
        now += CoderModel::charTimeNs;
    }
    std::vector<OutByte> out;
    while (coder.hasOutput())
        out.push_back(coder.popOutput());
    now += out.size() * CoderModel::charTimeNs;
    return out;
}

Bytes Line::values(const std::vector<OutByte>& out) const
{
    Bytes v;
    for (const OutByte& b : out)
        v.push_back(b.value);
    return v;
}

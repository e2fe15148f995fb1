#include "tests/coder/pcside.h"

#include "link/itemcodes.h"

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
    using namespace item;
    return flagRange.contains(c) || abFlagRange.contains(c) || spareFlagsLow.contains(c) ||
           spareFlagsMid.contains(c) || decoderInfoRange.contains(c) || spareFlagsHigh.contains(c) ||
           ptyRange.contains(c);
}

}  // namespace

const ReplyItem* ReplyReading::psList() const
{
    for (const ReplyItem& i : items)
        if (i.code == item::extended && i.sub == subcode::psNames && (i.data[0] | i.data[1]) != 0)
            return &i;
    return nullptr;
}

const ReplyItem* ReplyReading::psGroups() const
{
    for (const ReplyItem& i : items)
        if (i.code == item::extended && i.sub == subcode::psNames && (i.data[0] | i.data[1]) == 0)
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
        if (c == item::extended) {
            item.sub = rd.word();
            switch (item.sub) {
            case subcode::end: break;
            case subcode::coderStatus: rd.take(item.data, 16); break;
            case subcode::amplitude:
            case subcode::phase: rd.takeWord(item.data); break;
            case subcode::psNames:
                rd.takeWord(item.data, &n);
                if (n == 0)
                    rd.takeWord(item.data);
                else
                    rd.take(item.data, 8u * n);
                break;
            default: format = "format error: sub-code " + std::to_string(item.sub);
            }
        } else if (c == item::afList || c == item::psTexts) {
            rd.takeWord(item.data, &n);
            if (n > (c == item::afList ? 1024 : 2048))
                format = "format error: item " + std::to_string(c) + " length " + std::to_string(n);
            else
                rd.take(item.data, n);
        } else if (c == item::psOnAir) {
            rd.take(item.data, 8);
        } else if ((c >= item::pi && c <= item::spareWord) || item::registerRange.contains(c)) {
            rd.takeWord(item.data);
        } else if (c == item::scheduleInfo) {
            rd.take(item.data, 4);
        } else if (c >= item::textA32 && c <= item::textB64) {
            rd.take(item.data, c < item::textA64 ? 32 : 64);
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
        if (c == item::extended && item.sub == subcode::end) {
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

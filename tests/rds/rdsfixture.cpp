#include "tests/rds/rdsfixture.h"

#include "rds/blocksync.h"
#include "rds/demodulator.h"
#include "rds/groupbits.h"

rds::PsField psField(const std::string& text)
{
    rds::PsField f;
    f.fill(' ');
    for (std::size_t i = 0; i < text.size() && i < 8; ++i)
        f[i] = static_cast<std::uint8_t>(text[i]);
    return f;
}

rds::RdsState fullState()
{
    rds::RdsState s;
    s.pi = 0xD3C1;
    s.pty = 10;
    s.tp = true;
    s.music = true;
    s.di = 1;
    s.psFields = {psField("HELLO")};
    s.psGroups = 40;
    s.afCodes = {1, 100, 204};
    s.radioText = "NEWS AT NINE";
    s.clock = {1999, 12, 31, 23, 58, 30};
    s.clockValid = true;
    s.localOffset = 2;
    return s;
}

std::vector<rds::Group> encode(rds::GroupEncoder& encoder, const rds::RdsState& s, int n)
{
    std::vector<rds::Group> groups;
    for (int i = 0; i < n; ++i)
        groups.push_back(encoder.next(s));
    return groups;
}

bool take(rds::BlockSync& sync, rds::Receiver& rx, std::uint8_t bit)
{
    const std::uint64_t lost = sync.syncsLost();
    const std::optional<rds::Group> g = sync.bit(bit);
    if (g)
        rx.take(*g);
    if (sync.syncsLost() != lost)
        rx.lost();
    return g.has_value();
}

rds::Receiver receiveBits(const std::vector<rds::Group>& groups)
{
    rds::BlockSync sync;
    rds::Receiver rx;
    for (const rds::Group& g : groups)
        for (std::uint8_t b : rds::groupToBits(g))
            take(sync, rx, b);
    return rx;
}

std::vector<float> modulate(const std::vector<rds::Group>& groups, int rate, const rds::SignalSettings& s)
{
    rds::Modulator m(rate);
    std::vector<float> out;
    for (const rds::Group& g : groups)
        m.group(rds::groupToBits(g), s, out);
    return out;
}

rds::Receiver receiveSignal(const std::vector<float>& signal, int rate,
                            const std::function<void(const rds::Receiver&)>& check)
{
    rds::Demodulator demod(rate);
    rds::BlockSync sync;
    rds::Receiver rx;
    std::vector<std::uint8_t> bits;
    for (std::size_t at = 0; at < signal.size(); at += 4096) {
        bits.clear();
        demod.samples(signal.data() + at, std::min<std::size_t>(4096, signal.size() - at), bits);
        for (std::uint8_t b : bits)
            if (take(sync, rx, b) && check)
                check(rx);
    }
    return rx;
}

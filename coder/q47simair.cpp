#include "coder/q47simair.h"

#include "rds/checkword.h"
#include "rds/groupbits.h"

std::string AirOutputs::open(const Q47SimOptions& o, const std::string& title)
{
    if (!o.groups.empty()) {
        if (const std::string e = groups_.open(o.groups); !e.empty())
            return "--groups: " + e;
    }
    if (!o.mpx.empty()) {
        if (const std::string e = signal_.open(o.mpx); !e.empty())
            return "--mpx: " + e;
        format_ = o.mpxFormat;
        modulator_ = std::make_unique<rds::Modulator>(format_.rate);
        if (!format_.raw)
            signal_.write(rds::wavHeader(format_, ~0ull));
    }
    if (o.receiver) {
        if (const std::string e = view_.open("-"); !e.empty())
            return "--receiver: " + e;
        display_ = std::make_unique<ReceiverDisplay>(view_, title, view_.isTerminal());
    }
    return {};
}

void AirOutputs::attach(OnAir& air)
{
    if (active())
        air.setListener([this](const OnAirGroup& g) { take(g); });
}

void AirOutputs::take(const OnAirGroup& g)
{
    const bool data = g.signal.test == rds::TestPattern::none;
    if (groups_.isOpen())
        groups_.write((data ? rds::formatGroup(g.group) : std::string("---- ---- ---- ----")) + "\n");
    const rds::GroupBits bits = rds::groupToBits(g.group);
    if (modulator_) {
        std::vector<float> samples;
        modulator_->group(bits, g.signal, samples);
        std::vector<std::uint8_t> bytes;
        rds::encodeSamples(samples, format_, bytes);
        signalBytes_ += bytes.size();
        signal_.write(bytes);
    }
    if (display_) {
        for (std::size_t i = 0; i < bits.size(); ++i) {
            std::uint8_t b = bits[i];
            // What a receiver takes during a test: the pattern's bits.
            const std::uint64_t n = g.index * rds::groupBits + i;
            if (g.signal.test == rds::TestPattern::zeros)
                b = 0;
            else if (g.signal.test == rds::TestPattern::ones)
                b = 1;
            else if (g.signal.test == rds::TestPattern::alternating)
                b = static_cast<std::uint8_t>(n & 1);
            display_->bit(b, g.at);
        }
    }
}

void AirOutputs::refresh(std::uint64_t now)
{
    groups_.flush();
    signal_.flush();
    if (display_)
        display_->refresh(now);
    view_.flush();
}

void AirOutputs::finish()
{
    if (display_)
        display_->finish();
    groups_.close();
    if (signal_.isOpen() && !format_.raw && signal_.seekable()) {
        signal_.flush();
        signal_.rewriteStart(rds::wavHeader(format_, signalBytes_));
    }
    signal_.close();
    view_.close();
}

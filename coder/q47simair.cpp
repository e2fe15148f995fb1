#include "coder/q47simair.h"

#include "rds/checkword.h"
#include "rds/groupbits.h"

std::string AirOutputs::open(const Q47SimOptions& o, const std::string& title)
{
    if (!o.groups.empty()) {
        if (const std::string e = groups_.open(o.groups, "q47sim: --groups " + o.groups); !e.empty())
            return "--groups: " + e;
    }
    if (!o.mpx.empty()) {
        if (const std::string e = signal_.open(o.mpx, "q47sim: --mpx " + o.mpx); !e.empty())
            return "--mpx: " + e;
        format_ = o.mpxFormat;
        modulator_ = std::make_unique<rds::Modulator>(format_.rate);
        mix_ = std::make_unique<MpxMix>(format_.rate, o.mpxPilotKHz, o.mpxDeviationKHz);
        if (!format_.raw)
            signal_.write(rds::wavHeader(format_, ~0ull));
    }
    if (o.receiver) {
        if (const std::string e = view_.open("-", "q47sim: --receiver"); !e.empty())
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
        modulator_->group(bits, mix_->modulatorSettings(g.signal), samples);
        mix_->apply(samples);
        std::vector<std::uint8_t> bytes;
        rds::encodeSamples(samples, format_, bytes);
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

void AirOutputs::setNote(const std::string& note)
{
    if (display_)
        display_->setNote(note);
}

std::string outputStatsLines(const std::string& name, const OutputFile& f)
{
    return name + "-dropped " + std::to_string(f.dropped()) + "\n" + name + "-failed " +
           (f.failure().empty() ? "0" : "1") + "\n";
}

std::string AirOutputs::statsLines() const
{
    std::string t;
    if (groups_.isOpen())
        t += outputStatsLines("groups", groups_);
    if (signal_.isOpen())
        t += outputStatsLines("mpx", signal_);
    if (view_.isOpen())
        t += outputStatsLines("receiver", view_);
    return t;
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
        // The sizes of the samples the file holds: all of them, or as many
        // whole ones as a failed write left (the rest of a part one cut).
        signal_.flush();
        const std::uint64_t header = rds::wavHeader(format_, 0).size();
        if (signal_.written() >= header) {
            const auto sample = static_cast<std::uint64_t>(format_.bytesPerSample());
            const std::uint64_t data = (signal_.written() - header) / sample * sample;
            signal_.truncate(header + data);
            signal_.rewriteStart(rds::wavHeader(format_, data));
        }
    }
    signal_.close();
    view_.close();
}

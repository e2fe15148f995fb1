#include "coder/mpxmix.h"

#include <cmath>
#include <numbers>
#include <numeric>

namespace {

// The amplitude word the modulator gets for a level in kHz: half of full
// scale exactly (2048 units of 0.25 mV peak, 0.512 V), scaled from there.
constexpr std::uint16_t halfScaleAmplitude = 2048;

}  // namespace

MpxMix::MpxMix(int sampleRate, double pilotKHz, double rdsKHz)
{
    if (pilotKHz > 0) {
        // 19000 n / rate cycles at sample n: the pattern repeats after
        // rate / gcd(rate, 19000) samples (12 at 228 kHz, 192 at 192 kHz).
        const int period = sampleRate / std::gcd(sampleRate, 19000);
        const double level = pilotKHz / fullScaleKHz;
        pilot_.resize(static_cast<std::size_t>(period));
        for (int n = 0; n < period; ++n) {
            const double cycles = static_cast<double>(static_cast<long long>(n) * 19000 % sampleRate) / sampleRate;
            pilot_[static_cast<std::size_t>(n)] = static_cast<float>(level * std::cos(2 * std::numbers::pi * cycles));
        }
    }
    if (rdsKHz > 0) {
        fixedLevel_ = true;
        gain_ = static_cast<float>(rdsKHz / fullScaleKHz / rds::Modulator::peakFullScale(halfScaleAmplitude));
    }
}

rds::SignalSettings MpxMix::modulatorSettings(rds::SignalSettings s) const
{
    if (fixedLevel_)
        s.amplitude = halfScaleAmplitude;
    return s;
}

void MpxMix::apply(std::vector<float>& samples)
{
    if (fixedLevel_)
        for (float& x : samples)
            x *= gain_;
    if (pilot_.empty())
        return;
    for (float& x : samples) {
        x += pilot_[at_];
        if (++at_ == pilot_.size())
            at_ = 0;
    }
}

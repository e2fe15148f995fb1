#include "rds/modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace rds {

namespace {

constexpr int reachBits = 4;                   // the filter's reach on either side
constexpr int spanBits = 2 * reachBits + 1;    // one symbol's pulse, in bits

// The impulse response of cos(pi f td / 4) for |f| < 2/td, td = 1, scaled to
// 1 at t = 0: cos(4 pi t) / (1 - 64 t^2), pi/4 where the denominator vanishes.
double shaping(double t)
{
    const double d = 1 - 64 * t * t;
    if (std::abs(d) < 1e-9)
        return std::numbers::pi / 4;
    return std::cos(4 * std::numbers::pi * t) / d;
}

}  // namespace

double Modulator::peakVolts(std::uint16_t amplitude)
{
    return std::min<int>(amplitude, maxAmplitude) * 0.5e-3 / 2;
}

double Modulator::phaseRadians(std::uint16_t phaseWord)
{
    return 2 * std::numbers::pi * (static_cast<int>(phaseWord) - 1760) / 220.0;
}

Modulator::Modulator(int sampleRate) : rate_(sampleRate)
{
    // Samples a bit as an exact fraction: 228000 Hz gives 192, 192000 Hz 3072/19.
    perBitNum_ = static_cast<std::int64_t>(sampleRate) * 2;
    perBitDen_ = 2375;
    const std::int64_t g = std::gcd(perBitNum_, perBitDen_);
    perBitNum_ /= g;
    perBitDen_ /= g;
    // Pulse of a coded 1 whose bit begins at 0: impulses at reachBits (+) and
    // reachBits + 1/2 (-) bits, shaped, sampled on the fine grid.
    const std::size_t n = static_cast<std::size_t>(perBitNum_ * spanBits);
    pulse_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(perBitNum_);  // in bits
        pulse_[k] = static_cast<float>(shaping(t - reachBits) - shaping(t - reachBits - 0.5));
    }
    // The greatest magnitude the sum of overlapping pulses can reach.
    peak_ = 0;
    for (std::int64_t k = 0; k < perBitNum_; ++k) {
        double sum = 0;
        for (int b = 0; b < spanBits; ++b)
            sum += std::abs(pulse_[static_cast<std::size_t>(k + b * perBitNum_)]);
        peak_ = std::max(peak_, sum);
    }
}

void Modulator::bit(std::uint8_t dataBit, const SignalSettings& s, std::vector<float>& out)
{
    std::uint8_t d = dataBit & 1;
    switch (s.test) {
    case TestPattern::none:
        break;
    case TestPattern::zeros:
        d = 0;
        break;
    case TestPattern::ones:
        d = 1;
        break;
    case TestPattern::alternating:
        d = static_cast<std::uint8_t>(bits_ & 1);
        break;
    }
    coded_ ^= d;
    const double phi = phaseRadians(s.phase);
    const double gain = (coded_ ? 1 : -1) * peakFullScale(s.amplitude) / peak_;
    symbols_.push_back({gain * std::cos(phi), gain * std::sin(phi)});
    if (symbols_.size() > spanBits)
        symbols_.pop_front();
    ++bits_;

    // Samples whose time lies before the end of this bit: t < bits_ bits.
    // Sample n is at n * perBitDen_ / perBitNum_ bits.
    const std::uint64_t end = (bits_ * static_cast<std::uint64_t>(perBitNum_) + perBitDen_ - 1) /
                              static_cast<std::uint64_t>(perBitDen_);
    const std::uint64_t firstBit = bits_ - symbols_.size();
    const auto rate = static_cast<std::uint64_t>(rate_);
    for (; samples_ < end; ++samples_) {
        // Where sample n lies after the start of each symbol's bit, on the fine grid.
        const std::int64_t at = static_cast<std::int64_t>(samples_ * static_cast<std::uint64_t>(perBitDen_));
        // The carrier, in exact cycles: 57000 n / rate, taken modulo 1.
        const double cycles = static_cast<double>((samples_ % rate) * 57000 % rate) / static_cast<double>(rate);
        const double c = std::cos(2 * std::numbers::pi * cycles);
        const double q = std::sin(2 * std::numbers::pi * cycles);
        double value = 0;
        for (std::size_t i = 0; i < symbols_.size(); ++i) {
            const std::int64_t k = at - static_cast<std::int64_t>(firstBit + i) * perBitNum_;
            if (k < 0 || k >= static_cast<std::int64_t>(pulse_.size()))
                continue;
            // cos(wt + phi) = cos wt cos phi - sin wt sin phi
            const Symbol& sym = symbols_[i];
            value += pulse_[static_cast<std::size_t>(k)] * (sym.inPhase * c - sym.quadrature * q);
        }
        out.push_back(static_cast<float>(value));
    }
}

void Modulator::group(const GroupBits& bits, const SignalSettings& s, std::vector<float>& out)
{
    for (std::uint8_t b : bits)
        bit(b, s, out);
}

}  // namespace rds

#include "rds/modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace rds {

namespace {

constexpr int reachBits = 4;  // the filter's reach on either side, in bits

// The impulse response of cos(pi f td / 4) for |f| < 2/td, td = 1, scaled to
// 1 at t = 0: cos(4 pi t) / (1 - 64 t^2), pi/4 where the denominator vanishes.
double shaping(double t)
{
    const double d = 1 - 64 * t * t;
    if (std::abs(d) < 1e-9)
        return std::numbers::pi / 4;
    return std::cos(4 * std::numbers::pi * t) / d;
}

// a[i] += g * m[i] for n entries, n a multiple of eight: in blocks of
// eight, the two apart, so that the compiler takes them as vectors.
void addScaled(float* __restrict a, const float* __restrict m, float g, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 8)
        for (std::size_t k = i; k < i + 8; ++k)
            a[k] += g * m[k];
}

}  // namespace

double Modulator::peakVolts(std::uint16_t amplitude)
{
    return std::min<int>(amplitude, maxAmplitude) * 0.5e-3 / 2;
}

double Modulator::phaseRadians(std::uint16_t phaseWord)
{
    return 2 * std::numbers::pi * (static_cast<int>(phaseWord) - phaseWordZero) / phaseWordsPerTurn;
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
    // reachBits + 1/2 (-) bits, shaped, on the fine grid of 1/perBitNum_ bit.
    const std::int64_t span = perBitNum_ * spanBits;
    std::vector<float> pulse(static_cast<std::size_t>(span));
    for (std::int64_t k = 0; k < span; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(perBitNum_);  // in bits
        pulse[static_cast<std::size_t>(k)] = static_cast<float>(shaping(t - reachBits) - shaping(t - reachBits - 0.5));
    }
    // The greatest magnitude the sum of overlapping pulses can reach.
    peak_ = 0;
    for (std::int64_t k = 0; k < perBitNum_; ++k) {
        double sum = 0;
        for (int b = 0; b < spanBits; ++b)
            sum += std::abs(pulse[static_cast<std::size_t>(k + b * perBitNum_)]);
        peak_ = std::max(peak_, sum);
    }
    // The carrier, in exact cycles: 57000 n / rate, taken modulo 1.
    const auto rate = static_cast<std::uint64_t>(rate_);
    auto carrierCycles = [&](std::uint64_t n) {
        return static_cast<double>((n % rate) * 57000 % rate) / static_cast<double>(rate);
    };
    // Bit `place` (0 .. perBitDen_ - 1) begins at sample ceil(place *
    // perBitNum_ / perBitDen_); sample n lies n * perBitDen_ - place *
    // perBitNum_ into its pulse on the fine grid.
    pulseLength_ = (static_cast<std::size_t>(span / perBitDen_) + 2 + 7) / 8 * 8;
    cos_.assign(pulseLength_ * static_cast<std::size_t>(perBitDen_), 0.0f);
    sin_.assign(cos_.size(), 0.0f);
    for (std::int64_t place = 0; place < perBitDen_; ++place) {
        const std::int64_t first = (place * perBitNum_ + perBitDen_ - 1) / perBitDen_;
        pulseAt_.push_back(static_cast<std::size_t>(place) * pulseLength_);
        for (std::size_t i = 0; i < pulseLength_; ++i) {
            const std::int64_t n = first + static_cast<std::int64_t>(i);
            const std::int64_t k = n * perBitDen_ - place * perBitNum_;
            if (k >= span)
                break;
            const double w = 2 * std::numbers::pi * carrierCycles(static_cast<std::uint64_t>(n));
            cos_[pulseAt_.back() + i] = static_cast<float>(pulse[static_cast<std::size_t>(k)] * std::cos(w));
            sin_[pulseAt_.back() + i] = static_cast<float>(pulse[static_cast<std::size_t>(k)] * std::sin(w));
        }
    }
    // Room for sixteen pulses: the live part moves to the front about every
    // fifteenth pulse.
    sum_.assign(16 * pulseLength_, 0.0f);
}

const std::vector<float>& Modulator::pulsesFor(std::uint16_t phaseWord)
{
    if (!haveTurned_ || turnedWord_ != phaseWord) {
        // cos(wt + phi) = cos wt cos phi - sin wt sin phi
        const double phi = phaseRadians(phaseWord);
        const double c = std::cos(phi), s = std::sin(phi);
        turned_.resize(cos_.size());
        for (std::size_t i = 0; i < cos_.size(); ++i)
            turned_[i] = static_cast<float>(c * cos_[i] - s * sin_[i]);
        turnedWord_ = phaseWord;
        haveTurned_ = true;
    }
    return turned_;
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
    const double gain = (coded_ ? 1 : -1) * peakFullScale(s.amplitude) / peak_;

    // This bit begins at sample `first`; its pulse runs pulseLength_ on.
    const auto num = static_cast<std::uint64_t>(perBitNum_), den = static_cast<std::uint64_t>(perBitDen_);
    const std::uint64_t first = (bits_ * num + den - 1) / den;
    if (first - sumBase_ + pulseLength_ > sum_.size()) {
        // The live part, from this bit's first sample to the end (where the
        // last pulse ends, or before), to the front; what it leaves behind
        // is cleared (the samples taken out before it were, as they went).
        const auto from = static_cast<std::ptrdiff_t>(first - sumBase_);
        const auto live = static_cast<std::ptrdiff_t>(sum_.size()) - from;
        std::copy(sum_.begin() + from, sum_.end(), sum_.begin());
        std::fill(sum_.begin() + std::max(from, live), sum_.end(), 0.0f);
        sumBase_ = first;
    }
    const float* pulse = pulsesFor(s.phase).data() + pulseAt_[static_cast<std::size_t>(bits_ % den)];
    addScaled(sum_.data() + (first - sumBase_), pulse, static_cast<float>(gain), pulseLength_);
    ++bits_;

    // The samples whose time lies in this bit (t < bits_ bits) are whole:
    // the bits after it begin later. Taken out, their places are cleared.
    const std::uint64_t end = (bits_ * num + den - 1) / den;
    const auto from = sum_.begin() + static_cast<std::ptrdiff_t>(samples_ - sumBase_);
    const auto count = static_cast<std::ptrdiff_t>(end - samples_);
    out.insert(out.end(), from, from + count);
    std::fill(from, from + count, 0.0f);
    samples_ = end;
}

void Modulator::group(const GroupBits& bits, const SignalSettings& s, std::vector<float>& out)
{
    out.reserve(out.size() + static_cast<std::size_t>(perBitNum_ / perBitDen_ + 1) * bits.size());
    for (std::uint8_t b : bits)
        bit(b, s, out);
}

}  // namespace rds

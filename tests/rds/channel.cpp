#include "tests/rds/channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "rds/checkword.h"
#include "rds/groupbits.h"

namespace {

constexpr int spanBits = 9;       // a symbol's shaped pulse reaches four bits to either side
constexpr int fine = 4096;        // pulse table points a bit, linearly interpolated
constexpr double bitRate = 1187.5;

// The impulse response of cos(pi f td / 4) for |f| < 2/td, td = 1: cos(4 pi t) / (1 - 64 t^2).
double shaping(double t)
{
    const double d = 1 - 64 * t * t;
    if (std::abs(d) < 1e-9)
        return std::numbers::pi / 4;
    return std::cos(4 * std::numbers::pi * t) / d;
}

// A coded 1's shaped biphase symbol, the bit beginning at 4: +impulse at 4,
// -impulse at 4.5 bits, on [0, 9) bits.
std::vector<double> pulseTable()
{
    std::vector<double> p(spanBits * fine + 1);
    for (std::size_t k = 0; k < p.size(); ++k) {
        const double t = static_cast<double>(k) / fine;
        p[k] = shaping(t - 4) - shaping(t - 4.5);
    }
    return p;
}

}  // namespace

std::vector<float> channelSignal(const std::vector<rds::Group>& groups, const ChannelSettings& c)
{
    // The coded levels, +1 or -1, one a bit.
    std::vector<double> level;
    level.reserve(groups.size() * rds::groupBits);
    std::uint8_t coded = 0;
    for (const rds::Group& g : groups)
        for (std::uint8_t b : rds::groupToBits(g)) {
            coded ^= b;
            level.push_back(coded ? 1.0 : -1.0);
        }
    const std::vector<double> pulse = pulseTable();
    double peak = 0;
    for (int k = 0; k < fine; ++k) {
        double sum = 0;
        for (int b = 0; b < spanBits; ++b)
            sum += std::abs(pulse[static_cast<std::size_t>(k + b * fine)]);
        peak = std::max(peak, sum);
    }
    const double gain = c.peak / peak;

    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const double delayBits = unit(rng);
    const double phase0 = 2 * std::numbers::pi * unit(rng);
    const double scale = 1 + c.clockPpm * 1e-6;
    const double bitsPerSample = bitRate * scale / c.rate;
    const double carrierPerSample = (57000 * scale + c.carrierOffsetHz) / c.rate;
    const double totalBits = static_cast<double>(level.size()) + spanBits - 1 + delayBits;
    const auto n = static_cast<std::size_t>(std::ceil(totalBits / bitsPerSample));

    std::vector<float> out(n);
    double power = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) * bitsPerSample - delayBits;  // in bits since bit 0 began
        double base = 0;
        const auto newest = static_cast<long>(std::floor(u));
        for (long b = newest; b > newest - spanBits; --b) {
            if (b < 0 || b >= static_cast<long>(level.size()))
                continue;
            const double x = (u - static_cast<double>(b)) * fine;
            const auto k = static_cast<std::size_t>(x);
            const double f = x - static_cast<double>(k);
            base += level[static_cast<std::size_t>(b)] * (pulse[k] + f * (pulse[k + 1] - pulse[k]));
        }
        // The carrier's cycles, taken modulo 1 before they lose precision.
        const double cycles = std::fmod(static_cast<double>(i) * carrierPerSample, 1.0);
        const double v = gain * base * std::cos(2 * std::numbers::pi * cycles + phase0);
        out[i] = static_cast<float>(v);
        power += v * v;
    }
    if (std::isfinite(c.ebn0Db) && n > 0) {
        power /= static_cast<double>(n);
        const double ebn0 = std::pow(10, c.ebn0Db / 10);
        const double sigma = std::sqrt(power * c.rate / (2 * bitRate * ebn0));
        std::normal_distribution<double> noise(0, sigma);
        for (float& x : out)
            x = static_cast<float>(x + noise(rng));
    }
    return out;
}

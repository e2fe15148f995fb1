#include "rds/demodulator.h"

#include <cmath>
#include <numbers>

namespace rds {

namespace {

constexpr int acquireBits = 208;
constexpr int timingSteps = 32;
constexpr std::size_t phaseWindow = 52;
constexpr int timingEvery = 104;
constexpr double timingStep = 1.0 / 64;

}  // namespace

Demodulator::Demodulator(int sampleRate) : rate_(sampleRate), perBit_(sampleRate / 1187.5)
{
    prefix_.push_back(sum_);
}

std::size_t Demodulator::sampleAt(double bits) const
{
    const double s = std::round(bits * perBit_);
    return s < 0 ? 0 : static_cast<std::size_t>(s);
}

bool Demodulator::available(std::uint64_t k, double tau) const
{
    return sampleAt(static_cast<double>(k + 1) + tau + 2 * timingStep) < taken_;
}

Demodulator::Complex Demodulator::decision(std::uint64_t k, double tau) const
{
    const double start = static_cast<double>(k) + tau;
    const std::size_t a = sampleAt(start);
    const std::size_t m = sampleAt(start + 0.5);
    const std::size_t b = sampleAt(start + 1);
    auto at = [&](std::size_t i) { return i < base_ ? prefix_.front() : prefix_[i - base_]; };
    return (at(m) - at(a)) - (at(b) - at(m));
}

void Demodulator::acquire()
{
    double best = -1;
    for (int c = 0; c < timingSteps; ++c) {
        const double tau = static_cast<double>(c) / timingSteps;
        double energy = 0;
        for (std::uint64_t k = 0; k + 1 < acquireBits; ++k)
            energy += std::norm(decision(k, tau));
        if (energy > best) {
            best = energy;
            tau_ = tau;
        }
    }
    Complex squares{0, 0};
    for (std::uint64_t k = 0; k + 1 < acquireBits; ++k) {
        const Complex d = decision(k, tau_);
        squares += d * d;
    }
    theta_ = std::arg(squares) / 2;
    locked_ = true;
}

void Demodulator::followPhase(Complex d)
{
    recent_.push_back(d);
    if (recent_.size() > phaseWindow)
        recent_.pop_front();
    Complex squares{0, 0};
    for (const Complex& r : recent_)
        squares += r * r;
    if (std::abs(squares) == 0)
        return;
    // The squared decisions give the phase modulo half a turn; take the
    // candidate nearest the phase so far, so that the coded bits keep
    // their sense.
    double t = std::arg(squares) / 2;
    while (t - theta_ > std::numbers::pi / 2)
        t -= std::numbers::pi;
    while (theta_ - t > std::numbers::pi / 2)
        t += std::numbers::pi;
    theta_ = t;
}

void Demodulator::followTiming()
{
    if (next_ < static_cast<std::uint64_t>(timingEvery) + 2)
        return;
    double early = 0, late = 0;
    for (std::uint64_t k = next_ - timingEvery; k < next_; ++k) {
        early += std::norm(decision(k, tau_ - timingStep));
        late += std::norm(decision(k, tau_ + timingStep));
    }
    tau_ += (late > early ? 1 : -1) * timingStep / 2;
}

void Demodulator::decide(std::vector<std::uint8_t>& bits)
{
    while (available(next_, tau_)) {
        const Complex d = decision(next_, tau_);
        followPhase(d);
        const double soft = std::real(d * std::polar(1.0, -theta_));
        const std::uint8_t coded = soft > 0 ? 1 : 0;
        if (haveCoded_)
            bits.push_back(coded ^ lastCoded_);
        lastCoded_ = coded;
        haveCoded_ = true;
        ++next_;
        if (next_ % timingEvery == 0)
            followTiming();
    }
}

void Demodulator::trim()
{
    // Keep what the timing follower looks back on, and a little more.
    const double keepFrom = static_cast<double>(next_) - timingEvery - 4;
    if (keepFrom <= 0)
        return;
    const std::size_t from = sampleAt(keepFrom);
    while (base_ < from && prefix_.size() > 1) {
        prefix_.pop_front();
        ++base_;
    }
}

void Demodulator::samples(const float* x, std::size_t n, std::vector<std::uint8_t>& bits)
{
    const auto rate = static_cast<std::uint64_t>(rate_);
    for (std::size_t i = 0; i < n; ++i) {
        const double cycles = static_cast<double>((taken_ % rate) * 57000 % rate) / static_cast<double>(rate);
        sum_ += static_cast<double>(x[i]) * std::polar(2.0, -2 * std::numbers::pi * cycles);
        prefix_.push_back(sum_);
        ++taken_;
    }
    if (!locked_) {
        if (!available(acquireBits, 1))
            return;
        acquire();
    }
    decide(bits);
    trim();
}

}  // namespace rds

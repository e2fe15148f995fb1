#include "rds/demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace rds {

namespace {

constexpr double bitRate = 1187.5;
constexpr int groupBits = 104;
constexpr int acquireBits = 2 * groupBits;  // two groups' time
constexpr int timingSteps = 32;       // places tried across a bit when acquiring
constexpr std::size_t chunk = 4096;   // samples mixed before the bits they complete are decided

// The matched filter: steps a bit (from 12 on it is within 0.1 dB of the
// exact filter; 4 is no better than summing the two halves), and how far
// it reaches before a bit and after it (the pulse has little beyond).
constexpr int filterSteps = 16;
constexpr double filterReach = 1.5;

// Bit clock: decisions an eighth of a bit early and late; the loop's gains
// on their normalised difference (phase, then period); the energies'
// averages over about 64 bits; the jump half a bit on when that decision
// is this much stronger.
constexpr double earlyLate = 1.0 / 8;
constexpr double phaseGain = 1.0 / 64;
constexpr double periodGain = 1.0 / 8192;
constexpr double powerKeep = 1 - 1.0 / 64;
constexpr double halfBitJump = 1.25;
constexpr double maxClock = 1e-3;  // the period followed within 1000 ppm

// Carrier: the squared decisions' average over about 52 bits (a phase
// word that turns the carrier by a quarter turn costs about 18 bits); the
// turn a bit corrected by 1/256 of what the phase moved beyond it; the
// turns searched when acquiring.
constexpr double squaresKeep = 1 - 1.0 / 26;
constexpr double turnGain = 1.0 / 256;
constexpr double maxTurn = 0.8;  // radians a bit: 151 Hz

// Below this coherence of the squared decisions the signal is taken as
// lost, and the timing and the carrier are searched for again, a group's
// time after group's time, on the last two groups' time of samples.
constexpr double coherent = 0.3;

constexpr float sampleLimit = 1e6f;  // full scale is 1

// Decision energies below this are silence (a signal at -100 dB of full
// scale still gives 1e-6).
constexpr double silent = 1e-30;

// Plain complex multiplication: std::complex's operator* spends a call on
// infinities and NaNs, which cannot come here.
std::complex<double> times(std::complex<double> a, std::complex<double> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The impulse response of cos(pi f td / 4) for |f| < 2/td, td = 1 (the
// standard's shaping, the transmitter's and the receiver's half).
double shaping(double t)
{
    const double d = 1 - 64 * t * t;
    if (std::abs(d) < 1e-9)
        return std::numbers::pi / 4;
    return std::cos(4 * std::numbers::pi * t) / d;
}

}  // namespace

std::string Demodulator::rateProblem(int sampleRate)
{
    if (sampleRate < 128000 || sampleRate > 2400000 || sampleRate % 100 != 0)
        return "the sample rate must be from 128000 to 2400000 Hz, in whole 100 Hz";
    return {};
}

Demodulator::Demodulator(int sampleRate) : rate_(sampleRate), nominal_(sampleRate / bitRate)
{
    const auto rate = static_cast<std::uint64_t>(rate_);
    const std::uint64_t period = rate / std::gcd(rate, std::uint64_t{57000});
    carrier_.resize(period);
    for (std::uint64_t i = 0; i < period; ++i) {
        // The carrier's cycles at sample i, exact: 57000 i / rate, modulo 1.
        const double cycles = static_cast<double>(i * 57000 % rate) / static_cast<double>(rate);
        carrier_[i] = std::polar(2.0, -2 * std::numbers::pi * cycles);
    }
    // The matched filter, in steps of 1/filterSteps bit: the shaped
    // biphase pulse of a coded 1, its + impulse a quarter bit after the
    // decision's start (where the two halves of the bit are centred), from
    // filterReach bits before the start to filterReach + 1 after; each
    // step's weight is the pulse's mean over it. A decision is then the
    // sum of the running sums at the steps' edges, each times the
    // difference of the weights on its two sides.
    std::vector<double> weights;
    const int steps = static_cast<int>(std::lround((2 * filterReach + 1) * filterSteps));
    for (int j = 0; j < steps; ++j) {
        double sum = 0;
        for (int k = 0; k < 16; ++k) {
            const double t = -filterReach - 0.25 + (j + (k + 0.5) / 16) / filterSteps;  // after the + impulse
            sum += shaping(t) - shaping(t - 0.5);
        }
        weights.push_back(sum / 16);
    }
    for (int j = 0; j <= steps; ++j) {
        const double before = j > 0 ? weights[static_cast<std::size_t>(j - 1)] : 0;
        const double after = j < steps ? weights[static_cast<std::size_t>(j)] : 0;
        taps_.push_back(before - after);
        tapAt_.push_back(-filterReach + static_cast<double>(j) / filterSteps);
    }
    std::size_t size = 1;
    while (static_cast<double>(size) < (acquireBits + 4 + 2 * filterReach) * nominal_ + 2 * chunk)
        size *= 2;
    running_.assign(size, Complex{0, 0});
    mask_ = size - 1;
    period_ = nominal_;
}

Demodulator::Complex Demodulator::sumAt(double at) const
{
    // The nearest sample (halves up); none before the first.
    return running_[(at < 0 ? 0 : static_cast<std::size_t>(at + 0.5)) & mask_];
}

Demodulator::Complex Demodulator::decision(double start) const
{
    Complex d{0, 0};
    for (std::size_t j = 0; j < taps_.size(); ++j) {
        const Complex v = sumAt(start + tapAt_[j] * period_);
        d += Complex{taps_[j] * v.real(), taps_[j] * v.imag()};
    }
    return d;
}

void Demodulator::mix(const float* x, std::size_t n)
{
    // In locals: the stores into running_ could otherwise be any member.
    const std::size_t period = carrier_.size();
    const Complex* carrier = carrier_.data();
    Complex* running = running_.data();
    const std::size_t mask = mask_;
    std::size_t c = carrierAt_;
    std::uint64_t taken = taken_;
    double re = sum_.real(), im = sum_.imag();
    for (std::size_t i = 0; i < n; ++i) {
        // A sample no recording holds (NaN, infinite, absurd) counts as silence.
        const double v = x[i] > -sampleLimit && x[i] < sampleLimit ? x[i] : 0.0;
        re += v * carrier[c].real();
        im += v * carrier[c].imag();
        running[++taken & mask] = {re, im};
        if (++c == period)
            c = 0;
    }
    carrierAt_ = c;
    taken_ = taken;
    sum_ = {re, im};
}

double Demodulator::acquire(double from, bool resume)
{
    // The timing: the place across a bit whose decisions carry the most energy.
    double best = -1, offset = 0;
    for (int c = 0; c < timingSteps; ++c) {
        const double at = from + c * nominal_ / timingSteps;
        double energy = 0;
        for (int k = 0; k < acquireBits; ++k)
            energy += std::norm(decision(at + k * nominal_));
        if (energy > best) {
            best = energy;
            offset = at;
        }
    }
    // The carrier's turn a bit: where the squared decisions (the data
    // removed) turn most coherently, searched in steps of a quarter of what
    // two groups resolve.
    std::vector<Complex> q(acquireBits);
    double power = 0, halfPower = 0;
    for (int k = 0; k < acquireBits; ++k) {
        const Complex d = decision(offset + k * nominal_);
        q[static_cast<std::size_t>(k)] = times(d, d);
        power += std::norm(d);
        halfPower += std::norm(decision(offset + (k + 0.5) * nominal_));
    }
    const double step = std::numbers::pi / acquireBits / 4;
    double strongest = -1, turn = 0;
    for (double t = -maxTurn; t <= maxTurn; t += step) {
        Complex sum{0, 0};
        const Complex by = std::polar(1.0, -2 * t);
        Complex w{1, 0};
        for (const Complex& x : q) {
            sum += times(x, w);
            w = times(w, by);
        }
        if (std::norm(sum) > strongest) {
            strongest = std::norm(sum);
            turn = t;
        }
    }
    // How much of the squared decisions' magnitude (the decisions' energy)
    // turns together: near 1 for a signal, small for noise or silence.
    const double coherence = power > 0 ? std::sqrt(strongest) / power : 0;
    if (coherence < coherent && locked_)
        return coherence;  // nothing better than what the loops hold

    // Bits go on from the window's first bit, or after its last; the
    // carrier's phase there from the 52 bits of the window nearest to it.
    const int at = resume ? acquireBits : 0;
    Complex squares{0, 0};
    for (int k = resume ? acquireBits - 52 : 0; k < (resume ? acquireBits : 52); ++k)
        squares = squares + times(q[static_cast<std::size_t>(k)], std::polar(1.0, -2 * turn * (k - at)));
    turn_ = turn;
    start_ = offset + at * nominal_;
    period_ = nominal_;
    rateError_ = 0;
    // The phase and its average as of the bit before.
    theta_ = (std::abs(squares) > 0 ? std::arg(squares) / 2 : 0) - turn_;
    squares_ = squares / 2.0 * std::polar(1.0, -2 * turn_);
    magnitudes_ = power / acquireBits * 26;
    power_ = power / acquireBits;
    halfPower_ = halfPower / acquireBits;
    locked_ = true;
    return coherence;
}

void Demodulator::decide(std::vector<std::uint8_t>& bits)
{
    const double shift = earlyLate * nominal_;
    // The latest running sum a bit needs: the end of the filter of its
    // decision half a bit on, and of the late one.
    const double reach = filterReach + 1.5;
    while (start_ + reach * period_ + shift + 1 <= static_cast<double>(taken_)) {
        const Complex d = decision(start_);
        const double early = std::norm(decision(start_ - shift));
        const double late = std::norm(decision(start_ + shift));
        const double half = std::norm(decision(start_ + period_ / 2));

        // Carrier: the phase the turned average gives, taken modulo half a
        // turn nearest to where the carrier should be by now; what it
        // moved beyond that corrects the turn, slowly.
        const Complex q = times(d, d);
        squares_ = squaresKeep * times(squares_, std::polar(1.0, 2 * turn_)) + q;
        magnitudes_ = squaresKeep * magnitudes_ + std::norm(d);
        if (magnitudes_ < silent) {
            // Silence: the averages would only decay into the slow
            // arithmetic of denormal numbers.
            squares_ = 0;
            magnitudes_ = 0;
        }
        const double expected = theta_ + turn_;
        double t = std::abs(squares_) > 0 ? std::arg(squares_) / 2 : expected;
        t += std::numbers::pi * std::round((expected - t) / std::numbers::pi);
        turn_ = std::clamp(turn_ + turnGain * (t - expected), -maxTurn, maxTurn);
        theta_ = t;
        const double soft = d.real() * std::cos(theta_) + d.imag() * std::sin(theta_);
        const std::uint8_t coded = soft > 0 ? 1 : 0;
        if (haveCoded_)
            bits.push_back(coded ^ lastCoded_);
        lastCoded_ = coded;
        haveCoded_ = true;

        // Bit clock: late stronger than early means the bit begins later.
        power_ = powerKeep * power_ + (1 - powerKeep) * std::norm(d);
        halfPower_ = powerKeep * halfPower_ + (1 - powerKeep) * half;
        if (power_ < silent)
            power_ = halfPower_ = 0;
        // Normalised by the average energy, bounded for a signal that
        // begins (its energy well above the average still).
        const double error = power_ > 0 ? std::clamp((late - early) / (2 * power_), -1.0, 1.0) : 0;
        rateError_ = std::clamp(rateError_ + periodGain * error * nominal_, -maxClock * nominal_, maxClock * nominal_);
        period_ = nominal_ + rateError_;
        start_ += period_ + phaseGain * error * nominal_;
        if (halfPower_ > halfBitJump * power_) {
            start_ += period_ / 2;
            std::swap(power_, halfPower_);
        }

        // A signal lost (or never found): search again, once a group.
        if (std::abs(squares_) < coherent * magnitudes_) {
            if (++incoherent_ % groupBits == 0)
                acquire(start_ - acquireBits * nominal_, true);
        } else {
            incoherent_ = 0;
        }
    }
}

void Demodulator::samples(const float* x, std::size_t n, std::vector<std::uint8_t>& bits)
{
    for (std::size_t at = 0; at < n; at += chunk) {
        mix(x + at, std::min(chunk, n - at));
        if (!locked_) {
            if (static_cast<double>(taken_) < (acquireBits + filterReach + 3) * nominal_)
                continue;
            acquire(0, false);
        }
        decide(bits);
    }
}

}  // namespace rds

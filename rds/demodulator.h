// Demodulator: the coder's output signal back into data bits, as a
// receiver locked to the transmitter's pilot sees it.
//
// The 57 kHz carrier's frequency is known (the pilot's third harmonic); its
// phase and the bit timing are not, and are found from the signal: the
// carrier is mixed down, each bit's two halves are summed and subtracted
// (the biphase symbol's matched decision, near enough for the shaped
// pulse), the timing is the offset at which those decisions carry the most
// energy, and the carrier phase comes from the squared decisions, which
// removes the data. Both are followed as the signal goes on (a phase word
// that turns the carrier is followed within a block). The coded bits are
// then differentially decoded, which makes a carrier taken upside down
// harmless.
//
// The first two groups' time of samples goes to finding the timing; bits
// come out from the start of the signal on.
#pragma once
#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace rds {

class Demodulator {
public:
    explicit Demodulator(int sampleRate);

    // Takes samples (full-scale units); appends the data bits they complete.
    void samples(const float* x, std::size_t n, std::vector<std::uint8_t>& bits);

private:
    using Complex = std::complex<double>;

    std::complex<double> decision(std::uint64_t k, double tau) const;  // bit k's biphase sum
    std::size_t sampleAt(double bits) const;                           // absolute sample index
    bool available(std::uint64_t k, double tau) const;
    void acquire();
    void followPhase(Complex d);
    void followTiming();
    void decide(std::vector<std::uint8_t>& bits);
    void trim();

    int rate_;
    double perBit_;                 // samples a bit
    std::uint64_t taken_ = 0;       // samples taken
    std::uint64_t base_ = 0;        // absolute index of prefix_[0]
    std::deque<Complex> prefix_;    // prefix_[i]: sum of mixed samples before base_ + i
    Complex sum_{0, 0};

    bool locked_ = false;
    double tau_ = 0;                // bit timing offset, in bits
    double theta_ = 0;              // carrier phase
    std::uint64_t next_ = 0;        // the next bit to decide
    std::deque<Complex> recent_;    // the latest decisions, for the phase
    bool haveCoded_ = false;
    std::uint8_t lastCoded_ = 0;
};

}  // namespace rds

// Demodulator: a recorded RDS signal back into data bits.
//
// The signal is mixed down with a 57 kHz carrier of the recording's own
// sample clock (a table of one period) and kept as running sums, and each
// bit's decision is the matched filter of the shaped biphase pulse taken
// in steps of a sixteenth of a bit: a weighted sum of the running sums at
// the steps' edges, wherever the bit falls (1.1 dB better than summing
// the bit's two halves: 90 % of the groups at 6.9 dB Eb/N0, 0.1 dB from
// what the code allows). The recording's clock need not be the
// transmitter's, nor its carrier exactly 57 kHz:
//
// - Bit clock: each bit's start is followed by a second-order loop on the
//   energy of decisions a little early and a little late, so that the bit
//   period found follows a sample clock off by several hundred ppm. Since
//   a biphase decision half a bit off has energy too, the decision half a
//   bit on is watched as well, and the loop jumps there when it is the
//   stronger one (a signal that began after the timing was first found).
// - Carrier: the squared decisions, which removes the data, give the
//   carrier's phase, averaged over about 50 bits and turned as it goes by
//   the carrier's turn a bit, so that an offset costs no lag. The turn is
//   searched when acquiring (where the squared decisions turn most
//   coherently, up to about +-150 Hz) and then corrected slowly by how far
//   the phase moves beyond it. A phase word that turns the carrier on the
//   air is followed within a block.
// - A signal lost, or not there when the timing was first searched (the
//   squared decisions no longer turn together), is searched for again once
//   a group on the last two groups' time of samples; silence and samples
//   no recording holds (NaN, infinite) are taken as silence.
//
// The coded bits are then differentially decoded, which makes a carrier
// taken upside down harmless.
//
// The first two groups' time of samples goes to finding the timing, the
// carrier's offset and its phase; bits come out from the start of the
// signal on, one a bit's time whatever the samples hold.
//
// Cost: per sample a table look-up, two multiplications and a running sum,
// about 20 instructions; per bit four decisions of 65 look-ups each
// (memory: two groups' time of running sums, 1 MB at 228 kHz, 8 MB at
// 2.4 MHz).
#pragma once
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rds {

class Demodulator {
public:
    // The sample rates taken: from 128 kHz to 2.4 MHz, in whole 100 Hz
    // (then the 57 kHz carrier repeats within a table of at most 24000
    // samples). "" or what is wrong with the rate.
    static std::string rateProblem(int sampleRate);

    // sampleRate must be one rateProblem accepts.
    explicit Demodulator(int sampleRate);

    // Takes samples (full-scale units); appends the data bits they complete.
    void samples(const float* x, std::size_t n, std::vector<std::uint8_t>& bits);

private:
    using Complex = std::complex<double>;

    Complex sumAt(double at) const;                  // the running sum before the sample nearest `at`
    Complex decision(double start) const;            // a bit's biphase decision from `start` on
    void mix(const float* x, std::size_t n);
    // Searches the timing and the carrier on the two groups' time of
    // samples from `from` on; bits go on from the window's start, or
    // (resume) after it, unless the loops are locked already and the
    // window holds no coherent signal. Returns the coherence found.
    double acquire(double from, bool resume);
    void decide(std::vector<std::uint8_t>& bits);

    int rate_;
    double nominal_;                 // samples a bit on the recording's clock
    std::vector<Complex> carrier_;   // e^(-j 2 pi 57000 n / rate), one period
    std::vector<double> taps_, tapAt_;
    std::size_t carrierAt_ = 0;
    // running_[i & mask_] is the sum of the mixed samples before sample i,
    // for the last running_.size() samples.
    std::vector<Complex> running_;
    std::size_t mask_ = 0;
    std::uint64_t taken_ = 0;        // samples taken
    Complex sum_{0, 0};

    bool locked_ = false;
    // Bit clock: where the next bit begins (in samples), and the period.
    double start_ = 0;
    double period_ = 0;
    double rateError_ = 0;           // the loop's estimate of the period's error, in samples
    double power_ = 0;               // average energy of a decision
    double halfPower_ = 0;           // the same half a bit on
    // Carrier: the turned average of the squared decisions, the average
    // turn between them, and the phase now.
    Complex squares_{0, 0};
    double magnitudes_ = 0;          // the same average of the squares' magnitudes
    std::uint64_t incoherent_ = 0;   // bits the squares have not turned together
    double turn_ = 0;                // carrier turn a bit, radians
    double theta_ = 0;
    bool haveCoded_ = false;
    std::uint8_t lastCoded_ = 0;
};

}  // namespace rds

// Modulator: RDS bits into the coder's output signal, sample by sample.
//
// The chain is the standard's: the data bits are differentially coded (a 1
// flips the level, a 0 keeps it), each coded bit becomes a biphase symbol
// (an impulse and, half a bit later, the opposite impulse; a 1 starts
// positive) shaped by the filter cos(pi f td / 4) for |f| < 2/td (td is the
// bit time, 1/1187.5 s), and the shaped baseband modulates a 57 kHz
// carrier in amplitude (BPSK, suppressed carrier).
//
// The 57 kHz carrier is the third harmonic of a 19 kHz pilot whose phase is
// 0 at the first sample: the carrier is cos(2 pi 57000 t + phi), phi being
// the coder's phase word turned into an angle, 220 counts a turn and 1760
// the carrier in phase with the pilot's harmonic. The bit clock is locked to
// the same reference (48 carrier cycles a bit) and starts at the first
// sample; the phase word turns only the carrier.
//
// Level: the coder's amplitude counts 0.5 mV peak-to-peak a unit, 4095 at
// most (larger values are taken as 4095). Sample values are in full-scale
// units, -1..1, and full scale is fullScaleVolts peak: 4096 units, so the
// greatest amplitude, 4095, stays just inside. The amplitude is the greatest
// peak-to-peak the signal can reach; a given bit sequence may stay below it.
//
// Test patterns replace the data bits before the differential coder:
// Test00 sends zeros, Test11 ones, Test01 zeros and ones by turns.
//
// The shaping filter reaches four bits to either side of a symbol; the
// output is that much behind the bits (a bit's symbol is complete four bits
// after it). Sample rates: 192000 and 228000 Hz.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "rds/groupbits.h"

namespace rds {

enum class TestPattern : std::uint8_t { none, zeros, ones, alternating };

struct SignalSettings {
    std::uint16_t amplitude = 2000;
    std::uint16_t phase = 1760;
    TestPattern test = TestPattern::none;
};

class Modulator {
public:
    static constexpr double fullScaleVolts = 1.024;
    static constexpr int maxAmplitude = 4095;

    // The peak voltage, and the peak in full-scale units, of an amplitude.
    static double peakVolts(std::uint16_t amplitude);
    static double peakFullScale(std::uint16_t amplitude) { return peakVolts(amplitude) / fullScaleVolts; }
    // The carrier's angle in radians for a phase word.
    static double phaseRadians(std::uint16_t phaseWord);

    // sampleRate must be 192000 or 228000.
    explicit Modulator(int sampleRate);

    int sampleRate() const { return rate_; }
    // Appends the samples that the bit completes (about 160 or 192 of them).
    void bit(std::uint8_t dataBit, const SignalSettings& s, std::vector<float>& out);
    void group(const GroupBits& bits, const SignalSettings& s, std::vector<float>& out);

    std::uint64_t bitsIn() const { return bits_; }
    std::uint64_t samplesOut() const { return samples_; }

private:
    // A coded bit's level (its sign, its settings' gain) on the carrier's
    // two axes, as the bit's phase word turns it.
    struct Symbol {
        double inPhase;
        double quadrature;
    };

    int rate_;
    std::int64_t perBitNum_;  // samples a bit = perBitNum_ / perBitDen_
    std::int64_t perBitDen_;
    std::vector<float> pulse_;  // the shaped symbol, one entry per 1/(rate * perBitDen_) s
    double peak_ = 1;           // the baseband's greatest magnitude
    std::deque<Symbol> symbols_;  // the symbols whose pulses still reach the output
    std::uint64_t bits_ = 0;
    std::uint64_t samples_ = 0;
    std::uint8_t coded_ = 0;  // the differential coder's level
};

}  // namespace rds

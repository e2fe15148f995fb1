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
//
// Cost: no function is evaluated per sample. Each bit adds its pulse,
// already on the carrier and turned by the phase word, from a table by
// where the bit begins between two samples (polyphase), into a fixed buffer
// of the signal under way: nine multiply-adds a sample, in single precision
// (the signal goes out in single precision or less), about 20 instructions.
#pragma once
#include <cstdint>
#include <vector>

#include "rds/groupbits.h"

namespace rds {

enum class TestPattern : std::uint8_t { none, zeros, ones, alternating };

// The coder's phase word, as the PC sends it: phaseWordZero is 0 degrees,
// phaseWordsPerTurn counts a turn.
inline constexpr std::uint16_t phaseWordZero = 1760;
inline constexpr int phaseWordsPerTurn = 220;

struct SignalSettings {
    std::uint16_t amplitude = 2000;
    std::uint16_t phase = phaseWordZero;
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
    static constexpr int spanBits = 9;  // a symbol's pulse reaches four bits to either side

    // The modulated pulses for a phase word (made when it changes).
    const std::vector<float>& pulsesFor(std::uint16_t phaseWord);

    int rate_;
    std::int64_t perBitNum_;  // samples a bit = perBitNum_ / perBitDen_
    std::int64_t perBitDen_;
    // A bit begins perBitNum_ / perBitDen_ samples after the one before, so
    // its start falls on one of perBitDen_ places between two samples (19
    // at 192 kHz, 1 at 228 kHz), and the carrier repeats every bit of the
    // same place. For each place, the pulse of a coded 1 with the carrier
    // in phase (cos_) and in quadrature (sin_), from the bit's first sample
    // on, padded with zeros to a multiple of eight samples: pulseAt_[place]
    // is where it begins in those tables, pulseLength_ how long each is.
    std::vector<float> cos_, sin_;
    std::vector<std::size_t> pulseAt_;
    std::size_t pulseLength_ = 0;
    // The same pulses turned by the phase word now on the air.
    std::vector<float> turned_;
    std::uint16_t turnedWord_ = 0;
    bool haveTurned_ = false;
    double peak_ = 1;  // the baseband's greatest magnitude
    // The signal under way: every bit adds its pulse here, and a bit's own
    // samples are complete once it has (the bits after it begin later).
    // sum_[0] is sample sumBase_; a fixed buffer whose live part (a pulse
    // long) moves to its front when it reaches the end.
    std::vector<float> sum_;
    std::uint64_t sumBase_ = 0;
    std::uint64_t bits_ = 0;
    std::uint64_t samples_ = 0;
    std::uint8_t coded_ = 0;  // the differential coder's level
};

}  // namespace rds

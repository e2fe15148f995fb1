// MpxMix: the coder's signal as a transmitter's MPX input takes it: the RDS
// subcarrier at its level, and the 19 kHz pilot if asked for.
//
// Levels: full scale (sample value +-1.0) stands for 75 kHz of deviation,
// a whole FM channel. The RDS level is the amplitude word's (one unit 0.5
// mV peak-to-peak, full scale 1.024 V peak: 1 kHz of deviation is 54.6
// units), or, given in kHz of deviation, that level whatever the amplitude
// word says; the phase word and the test patterns act on it either way. The
// pilot is the reference the subcarrier and the bit clock are locked to:
// cos(2 pi 19000 t), phase 0 at the stream's first sample, so that the
// 57 kHz carrier at phase word 1760 is in phase with its third harmonic.
// Its level is 9 % of 75 kHz (6.75 kHz) unless given. Together the two may
// reach beyond full scale only with an amplitude word set that high; the
// 16-bit formats then clip.
//
// Nothing here owns more than its tables; every sample goes through apply()
// in stream order.
#pragma once
#include <cstddef>
#include <vector>

#include "rds/modulator.h"

class MpxMix {
public:
    static constexpr double fullScaleKHz = 75.0;

    // pilotKHz 0: no pilot; rdsKHz 0: the level of the amplitude word.
    MpxMix(int sampleRate, double pilotKHz, double rdsKHz);

    // The settings the modulator makes the subcarrier with.
    rds::SignalSettings modulatorSettings(rds::SignalSettings s) const;
    // The modulator's next samples at the level, with the pilot.
    void apply(std::vector<float>& samples);

private:
    std::vector<float> pilot_;  // one whole number of pilot cycles, sample by sample
    std::size_t at_ = 0;        // the next sample's place in it
    bool fixedLevel_ = false;
    float gain_ = 1;
};

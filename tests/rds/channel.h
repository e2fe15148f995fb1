// A recorded signal for the tests and the sweep (bench/rdssweep): groups as
// the standard puts them on the air, through the channel a recording of
// them passes on its way to a receiver.
//
// The signal is computed here from the standard's definition (differential
// coding, the biphase symbol shaped by cos(pi f td / 4), BPSK on 57 kHz),
// not by rds::Modulator, so that it can be taken at any instant: a
// recording whose sample clock runs off by clockPpm sees the carrier and
// the bit rate scaled by 1 + clockPpm 1e-6; a carrier offset moves the
// 57 kHz alone (the bit clock stays). The carrier's phase and the first
// bit's timing are drawn from the seed, and so is the white Gaussian noise,
// set by Eb/N0: Eb is the signal's mean power over the bit rate, N0 the
// noise's one-sided power density (the noise's variance over half the
// sample rate).
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "rds/group.h"

struct ChannelSettings {
    int rate = 228000;
    double ebn0Db = std::numeric_limits<double>::infinity();  // infinity: no noise
    double carrierOffsetHz = 0;
    double clockPpm = 0;
    double peak = 0.25;  // the clean signal's greatest magnitude, full-scale units
    std::uint32_t seed = 1;
};

// The signal of the groups' bits, as many samples as they last and the
// shaping filter's tail (four bits) after them.
std::vector<float> channelSignal(const std::vector<rds::Group>& groups, const ChannelSettings& c);

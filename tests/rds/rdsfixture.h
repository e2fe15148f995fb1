// Helpers for the RDS tests: a coder state with every field set, and the
// encoder's groups taken through bits, block sync and the receiver, or
// through the modulator, a channel and the demodulator.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rds/blocksync.h"
#include "rds/group.h"
#include "rds/groupencoder.h"
#include "rds/modulator.h"
#include "rds/rdsstate.h"
#include "rds/receiver.h"

rds::PsField psField(const std::string& text);

// PI D3C1, PTY 10, TP, music, stereo, PS "HELLO", a short radiotext, three
// AFs, and a clock 23:58:30 local on 31 December 1999, UTC+1.
rds::RdsState fullState();

// n groups of the encoder from the state.
std::vector<rds::Group> encode(rds::GroupEncoder& encoder, const rds::RdsState& s, int n);

// A bit through block sync into the receiver, as the receiver view takes
// it (a lost sync is a lost signal); true when it completed a group.
bool take(rds::BlockSync& sync, rds::Receiver& rx, std::uint8_t bit);

// Groups through their bits, block sync and the receiver.
rds::Receiver receiveBits(const std::vector<rds::Group>& groups);

// The groups' signal at the rate, with the settings.
std::vector<float> modulate(const std::vector<rds::Group>& groups, int rate, const rds::SignalSettings& s);

// A signal through the demodulator, block sync and the receiver; calls
// check after every group with the receiver.
rds::Receiver receiveSignal(const std::vector<float>& signal, int rate,
                            const std::function<void(const rds::Receiver&)>& check = {});

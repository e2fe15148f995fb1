// q47sim's outputs on the air: the group stream as text (--groups), the
// signal (--mpx) and the receiver view (--receiver), all fed by the coder
// model's groups as they begin.
//
// The group text is one group a line in the form of rds/group.h; while a
// test pattern is on the air no group is, and each group's time gives the
// line "---- ---- ---- ----". The signal is the modulator's (rds/modulator.h)
// in the chosen sample format; a WAV file gets its true sizes when q47sim
// ends. The receiver view decodes the bits on the air (the test pattern's
// too) with our own block sync and receiver.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "coder/onair.h"
#include "coder/outputfile.h"
#include "coder/q47simoptions.h"
#include "coder/receiverdisplay.h"
#include "rds/modulator.h"

class AirOutputs {
public:
    // Opens what the options name. Returns "" or what failed.
    std::string open(const Q47SimOptions& o, const std::string& title);
    bool active() const { return groups_.isOpen() || signal_.isOpen() || display_ != nullptr; }
    // Makes the coder's groups come here.
    void attach(OnAir& air);
    void refresh(std::uint64_t now);
    // Ends the streams: the last bytes, the WAV sizes, the final view.
    void finish();

private:
    void take(const OnAirGroup& g);

    OutputFile groups_;
    OutputFile signal_;
    OutputFile view_;
    rds::SampleFormat format_;
    std::unique_ptr<rds::Modulator> modulator_;
    std::uint64_t signalBytes_ = 0;
    std::unique_ptr<ReceiverDisplay> display_;
};

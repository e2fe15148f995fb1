// q47sim's outputs on the air: the group stream as text (--groups), the
// signal (--mpx) and the receiver view (--receiver), all fed by the coder
// model's groups as they begin.
//
// The group text is one group a line in the form of rds/group.h; while a
// test pattern is on the air no group is, and each group's time gives the
// line "---- ---- ---- ----". The signal is the modulator's (rds/modulator.h)
// at the level and with the pilot the options ask for (coder/mpxmix.h), in
// the chosen sample format; a WAV file gets sizes true to the bytes in it
// when q47sim ends, also when a write failed on the way. The receiver view
// decodes the bits on the air (the test pattern's too) with our own block
// sync and receiver, and shows the coder's notes below.
//
// An output whose write fails for good says so once on standard error and
// drops the rest (coder/outputfile.h); statsLines() tells each output's
// dropped bytes and whether it failed, for q47sim's --stats.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "coder/mpxmix.h"
#include "coder/onair.h"
#include "coder/outputfile.h"
#include "coder/q47simoptions.h"
#include "coder/receiverdisplay.h"
#include "rds/modulator.h"

// One output's lines for the stats: "NAME-dropped BYTES", "NAME-failed 0|1".
std::string outputStatsLines(const std::string& name, const OutputFile& f);

class AirOutputs {
public:
    // Opens what the options name. Returns "" or what failed.
    std::string open(const Q47SimOptions& o, const std::string& title);
    bool active() const { return groups_.isOpen() || signal_.isOpen() || display_ != nullptr; }
    // Makes the coder's groups come here.
    void attach(OnAir& air);
    // The coder's notes for the receiver view (coder/airnotes.h).
    void setNote(const std::string& note);
    void refresh(std::uint64_t now);
    // "groups-dropped N", "groups-failed 0|1", the same for mpx and receiver:
    // one line each, for the outputs that are open.
    std::string statsLines() const;
    // The bytes the outputs dropped, and how many failed: a change of these
    // is a change of the stats.
    std::uint64_t dropped() const { return groups_.dropped() + signal_.dropped() + view_.dropped(); }
    int failures() const
    {
        return !groups_.failure().empty() + !signal_.failure().empty() + !view_.failure().empty();
    }
    // Ends the streams: the last bytes, the WAV sizes, the final view.
    void finish();

private:
    void take(const OnAirGroup& g);

    OutputFile groups_;
    OutputFile signal_;
    OutputFile view_;
    rds::SampleFormat format_;
    std::unique_ptr<rds::Modulator> modulator_;
    std::unique_ptr<MpxMix> mix_;
    std::unique_ptr<ReceiverDisplay> display_;
};

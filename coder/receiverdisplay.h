// ReceiverDisplay: the receiver view on a terminal or in a log.
//
// It decodes with our own receiver (rds/): either bits, through block sync
// (q47sim's own output, the demodulated signal), whose lost sync tells the
// receiver the signal went, or groups already read (the text form). As a
// screen (on a terminal) it redraws a screen of what a radio shows as soon
// as that changes, and for the group counts alone at most five times a
// second; elsewhere it writes one line for each field that changes
// ("PS HELLO", "no signal"), and the group counts and block error rate
// when it ends.
#pragma once
#include <cstdint>
#include <string>

#include "coder/outputfile.h"
#include "rds/blocksync.h"
#include "rds/receiver.h"

class ReceiverDisplay {
public:
    // The output must stay open as long as the display is used; screen:
    // redraw a screen (for a terminal), else log the changes.
    ReceiverDisplay(OutputFile& out, std::string title, bool screen);

    // A line of the coder's own below what the radio shows (q47sim's notes on
    // what it changed on the way to the air, coder/airnotes.h): "Coder ..."
    // on the screen, a "CODER ..." line in a log when it changes; empty: none.
    void setNote(const std::string& note);

    void bit(std::uint8_t b, std::uint64_t now);
    void group(const rds::Group& g, std::uint64_t now);
    // Draws what is due; finish() draws the last state (and the counts in
    // a log).
    void refresh(std::uint64_t now);
    void finish();

    const rds::Receiver& receiver() const { return receiver_; }

private:
    void changed(std::uint64_t now);  // the receiver's view may have moved on
    void draw();

    OutputFile& out_;
    std::string title_;
    bool screen_;
    rds::BlockSync sync_;
    rds::Receiver receiver_;
    rds::ReceiverView shown_;
    std::uint64_t groupsShown_ = ~0ull;
    std::uint64_t drawnAt_ = 0;
    bool drawn_ = false;
    std::string note_;
    bool noteShown_ = true;
};

// q47sim's command line: what it serves, how fast, with which faults.
//
// parseQ47SimOptions never exits and never prints: it fills the options and
// returns an empty string, or returns what was wrong (one line, no program
// name) and leaves the options half filled. The caller prints the message
// and exits with status 2.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "coder/coderstate.h"
#include "coder/faults.h"
#include "rds/sampleformat.h"

// The pilot's deviation when --mpx-pilot gives none: 9 % of 75 kHz.
inline constexpr double defaultPilotKHz = 6.75;

struct Q47SimOptions {
    std::string link;                              // --link PATH: symlink to the pty
    CoderVariant variant = CoderVariant::q47;      // --variant q47|q47vrt2
    bool fastPace = false;                         // --pace fast: no 1.25 ms per character
    std::vector<std::pair<Fault, double>> faults;  // --fault NAME[:RATE], in order
    std::uint32_t seed = 1;                        // --seed N
    std::string stats;                             // --stats FILE: counters for scripts
    std::string commands;                          // --commands FILE: every command frame's payload
    std::string groups;                            // --groups PATH: the group stream as text
    std::string mpx;                               // --mpx PATH: the signal
    rds::SampleFormat mpxFormat;                   // --mpx-format, --mpx-rate
    double mpxPilotKHz = 0;                        // --mpx-pilot[=KHZ]: the 19 kHz pilot; 0: none
    double mpxDeviationKHz = 0;                    // --mpx-deviation KHZ: the RDS level; 0: the amplitude word's
    ReportSet alwaysReported;                      // --report-always ITEMS: in every reply
    bool receiver = false;                         // --receiver: the view on standard output
    bool help = false;                             // --help
    bool version = false;                          // --version

    // Whether an output takes standard output (the pty's path then goes
    // to standard error).
    bool stdoutTaken() const { return groups == "-" || mpx == "-" || receiver; }
};

std::string parseQ47SimOptions(int argc, const char* const* argv, Q47SimOptions& options);
// The text of --help.
const char* q47simUsage();
// The text of --version.
const char* q47simVersion();

// The command line of rdsctl and psctl, alike in both: the conventions
// (--help, --version), --headless, and the options of the command channel
// and the feeds. The coder's line is not an option: RDS_COM1 names it.
//
// parseProgramOptions never prints and never exits: it fills the options
// and returns "", or returns what was wrong (one line, without the
// program's name) with the options half filled. Options take their value
// as "--opt VALUE" or "--opt=VALUE". Only the form is checked here (a
// number of seconds, options that need each other); whether a group, an
// address or a file can be had is decided when the program starts them.
//
// takeProgramOptions is the start of each program's main: it parses, and
// for --help or --version prints to standard output, for a wrong option a
// line to standard error, without touching a port or a file; it returns
// the exit status then (0, or 2 for a wrong option), else -1: go on.
#pragma once
#include <string>

struct ProgramOptions {
    bool help = false;
    bool version = false;
    bool headless = false;      // --headless: no terminal, log to standard error
    bool noSocket = false;      // --no-socket
    std::string socket;         // --socket PATH; "": the port's default
    std::string controlGroup;   // --control-group GROUP
    std::string listen;         // --listen ADDR:PORT
    std::string tokenFile;      // --token-file F
    std::string rtFile;         // --rt-file PATH
    std::string rtDefault;      // --rt-default TEXT
    int rtTimeoutS = 0;         // --rt-timeout SECONDS; 0: none
    int taTimeoutS = 0;         // --ta-timeout SECONDS; 0: none
};

// The longest time an option takes: a week.
inline constexpr int maxOptionSeconds = 7 * 24 * 3600;

std::string parseProgramOptions(int argc, const char* const* argv, ProgramOptions& options);

// What a program says about itself in --help.
struct ProgramAbout {
    const char* name;       // "rdsctl"
    const char* summary;    // one line: what the program is
    const char* details;    // more lines, each ending in '\n' ("" for none)
};

// The text of --help: usage, the program's lines, every option, the
// environment and the exit status.
std::string programUsage(const ProgramAbout& about);
// The text of --version: "rdsctl (rdscoder) 1.0.0\n".
std::string programVersion(const char* name);

// The log's first line: "rdsctl 1.0.0 started; COM1: /dev/ttyUSB0; socket
// /run/rdsctl/ttyUSB0.sock" (channel: what the command channel opened).
std::string programStartText(const char* name, const std::string& channel);

int takeProgramOptions(int argc, const char* const* argv, const ProgramAbout& about, ProgramOptions& options);

// One line of the command set, taken apart. Other programs (the playout
// system, scripts, rdsctl-cmd) speak it over the control channel:
//
//   KEY=VALUE    set: PI=C201, RT=Now playing: Bach, PS8=  (an empty value)
//   KEY?         get: PI?, RT?, LINK?
//   ??           every value the coder reported
//   AUTH token   the first line on a TCP connection
//
// Keys are ASCII and case-insensitive (kept upper-cased here); values are
// UTF-8, taken as given after the '=' (no trimming). A line is refused when
// it is longer than maxLine bytes, is not valid UTF-8, holds a control
// character (the line end is not part of the line), has an empty key or a
// key that is not letters and digits, or is none of the forms above. The
// reason is one line of text for an "ERR reason" answer.
//
// Pure: no state.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct CommandLine {
    enum class Kind { set, get, getAll, auth };
    Kind kind = Kind::get;
    std::string key;    // upper-cased; empty for getAll
    std::string value;  // set: the value as given; auth: the token
};

inline constexpr std::size_t maxCommandLine = 1024;

// True and out filled, or false and why.
bool parseCommandLine(std::string_view line, CommandLine& out, std::string& error);

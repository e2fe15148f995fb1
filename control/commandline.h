// One line of the command set, taken apart. Other programs (the playout
// system, scripts, rdsctl-cmd) speak it over the control channel:
//
//   KEY=VALUE    set: PI=C201, RT=Now playing: Bach, PS8=  (an empty value)
//   KEY          set without a value: RESUME (psctl)
//   KEY?         get: PI?, RT?, LINK?
//   ??           every value the coder reported
//   AUTH token   the first line on a TCP connection
//
// Keys are ASCII letters and digits, case-insensitive (kept upper-cased
// here); values are UTF-8, taken as given after the '=' (no trimming). A line
// is refused when it is longer than maxCommandLine bytes, is not valid UTF-8,
// holds a control character (C0, DEL or C1; the line end is not part of the
// line), is empty, has an empty key or a key that is not letters and digits,
// or an AUTH without a token. The reason is one line of text for an
// "ERR reason" answer; it quotes at most a short piece of what was sent.
//
// Pure: no state.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct CommandLine {
    enum class Kind { set, get, getAll, auth };
    Kind kind = Kind::get;
    std::string key;    // upper-cased; empty for getAll and auth
    std::string value;  // set: the value as given; auth: the token
    bool bare = false;  // a set written without '=' (RESUME)
};

inline constexpr std::size_t maxCommandLine = 1024;

// True and out filled, or false and why.
bool parseCommandLine(std::string_view line, CommandLine& out, std::string& error);

// The first problem of text as UTF-8 without control characters ("" when
// there is none), for the values the feeds read from files.
std::string textProblem(std::string_view text);

// The receiver's view as text: the screen of a radio's display (one field a
// line), and the changes between two views as log lines, for a terminal
// that is not a screen or a log file.
//
// Characters are passed through as bytes, except control characters, which
// show as '.'.
#pragma once
#include <string>
#include <vector>

#include "rds/receiver.h"

namespace rds {

std::vector<std::string> receiverLines(const ReceiverView& v, const ReceiverCounts& c);

// One line per field that differs, "PS HELLO", "PTY 10 Pop music", ...;
// "no signal" alone when the signal went.
std::vector<std::string> receiverChanges(const ReceiverView& before, const ReceiverView& after);

}  // namespace rds

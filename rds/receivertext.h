// The receiver's view as text: the screen of a radio's display (one field a
// line), and the changes between two views as log lines, for a terminal
// that is not a screen or a log file.
//
// Texts are in UTF-8: the RDS table's characters as Unicode
// (rds/rdscharset.h), control codes and unused places as '.'.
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

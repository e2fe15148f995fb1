// The box that says a save of the schedule failed, with the reason, and
// asks whether to quit all the same. The default is to stay: the program
// keeps running with the schedule in memory, and the next quit tries again.
#pragma once
#include <string>

// True when the operator chose "Quit anyway".
bool saveFailedBox(const std::string& reason);

// The boxes in which psctl speaks of its schedule file: what the load at
// start could not do, a save that failed, and the question whether to
// replace a file that could not be read. Each runs modally on the desktop.
#pragma once
#include <string>

// At start: what the operator must know of the load (ScheduleFile's
// loadNotice), with one "OK".
void scheduleNoticeBox(const std::string& text);

// True when the operator chose "Quit anyway". The default is to stay: the
// program keeps running with the schedule in memory, and the next quit
// tries again.
bool saveFailedBox(const std::string& reason);

// At quit, for a changed schedule whose file could not be read at start
// (why: the sentence that says so): replace the file with the schedule,
// keep the file and quit without saving, or stay (the default).
enum class ReplaceChoice { replace, keep, stay };
ReplaceChoice replaceUnreadFileBox(const std::string& why);

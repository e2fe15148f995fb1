// terminalUsable over terminfo; <term.h> (whose capability macros would
// clash with ordinary names) is included here only.
#include "tv/backends/terminalcheck.h"

#include <ncurses.h>
#include <term.h>
#include <unistd.h>

bool terminalUsable()
{
    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != OK)
        return false;
    const char* cup = tigetstr("cup");
    const bool usable = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup != 0;
    del_curterm(cur_term);
    return usable;
}

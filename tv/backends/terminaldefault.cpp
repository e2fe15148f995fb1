// The backend of a program that links tv_terminal: the terminal.
#include "tv/backends/terminalbackend.h"

std::unique_ptr<TBackend> makeBackend()
{
    return makeTerminalBackend();
}

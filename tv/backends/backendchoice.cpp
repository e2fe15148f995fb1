/*
 * Creates the backend through a replaceable function pointer, which must not be null.
 */
#include "tv/backends/backendchoice.h"

#include "tv/backends/terminalbackend.h"

std::unique_ptr<TBackend> (*chosenBackend)() = makeTerminalBackend;

std::unique_ptr<TBackend> makeBackend()
{
    return chosenBackend();
}

// defaultSocketPath (controlserver.h) on its own: the client finds the
// server's socket with it and needs nothing else of the server.
#include "control/controlserver.h"

#include <cstdlib>

std::string defaultSocketPath(int com)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string base = runtime != nullptr && runtime[0] != '\0' ? std::string(runtime) + "/rdsctl" : "/run/rdsctl";
    return base + "/COM" + std::to_string(com) + ".sock";
}

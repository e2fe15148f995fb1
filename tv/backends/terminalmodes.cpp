// writeToTerminal; see terminalmodes.h.
#include "tv/backends/terminalmodes.h"

#include <cerrno>
#include <unistd.h>

void writeToTerminal(const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t k = ::write(STDOUT_FILENO, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        // A return of 0 ends the loop too, since repeating a write that takes nothing could spin
        // here forever.
        if (k <= 0)
            return;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
}

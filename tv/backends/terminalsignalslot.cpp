// TTerminalSignalSlot; see terminalsignalslot.h.
#include "tv/backends/terminalsignalslot.h"

bool TTerminalSignalSlot::isDefault(int sig)
{
    struct sigaction now{};
    // sa_handler may share storage with sa_sigaction, so it is compared only once SA_SIGINFO is
    // known to be clear.
    return ::sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL;
}

void TTerminalSignalSlot::install(int sig, void (*handler)(int), int flags)
{
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    if (::sigaction(sig, &sa, &previous) == 0)
        installed = true;
}

void TTerminalSignalSlot::restore(int sig, void (*ours)(int))
{
    if (!installed)
        return;
    // Cleared before the check below, so a second restore does nothing, even when this one finds
    // another handler and leaves it in place.
    installed = false;
    if (ours != nullptr) {
        struct sigaction now{};
        if (::sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) || now.sa_handler != ours)
            return;
    }
    ::sigaction(sig, &previous, nullptr);
}

#include "tv/tsignals.h"

namespace {

volatile sig_atomic_t signalled = 0;
bool installed = false;
sigset_t sleepMask;

extern "C" void onTerminate(int)
{
    signalled = 1;
}

const int terminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2};

}  // namespace

void TSignals::install()
{
    if (installed)
        return;
    installed = true;
    sigset_t block;
    sigemptyset(&block);
    for (int sig : terminationSignals) {
        struct sigaction sa{};
        sa.sa_handler = onTerminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: the sleeping ppoll must wake up
        ::sigaction(sig, &sa, nullptr);
        sigaddset(&block, sig);
    }
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    sleepMask = old;
    for (int sig : terminationSignals)
        sigdelset(&sleepMask, sig);
}

const sigset_t* TSignals::waitMask()
{
    if (!installed) {
        sigprocmask(SIG_BLOCK, nullptr, &sleepMask);
        for (int sig : terminationSignals)
            sigdelset(&sleepMask, sig);
    }
    return &sleepMask;
}

bool TSignals::pending()
{
    return signalled != 0;
}

void TSignals::clear()
{
    signalled = 0;
}

void TSignals::raise(int sig)
{
    onTerminate(sig);
}

std::span<const int> TSignals::termination()
{
    return terminationSignals;
}

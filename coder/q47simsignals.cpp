// Q47SimSignals; see q47simsignals.h.
#include "coder/q47simsignals.h"

#include <initializer_list>

namespace {

volatile sig_atomic_t stopFlag = 0;
volatile sig_atomic_t silenceToggles = 0;
volatile sig_atomic_t faultToggles = 0;

void onStop(int) { stopFlag = 1; }
void onToggle(int) { silenceToggles = silenceToggles + 1; }
void onFaultToggle(int) { faultToggles = faultToggles + 1; }

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2};

bool takeOne(volatile sig_atomic_t& count)
{
    if (count <= 0)
        return false;
    count = count - 1;
    return true;
}

}  // namespace

void Q47SimSignals::install()
{
    // Block the signals we act on; ppoll lets them in while it sleeps.
    sigset_t set;
    sigemptyset(&set);
    for (int s : handled)
        sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    struct sigaction sa{};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &sa, nullptr);
    sa.sa_handler = onToggle;
    sigaction(SIGUSR1, &sa, nullptr);
    sa.sa_handler = onFaultToggle;
    sigaction(SIGUSR2, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes a write to --stats, --commands or an output
    // fail (EFBIG) instead of killing the coder.
    signal(SIGXFSZ, SIG_IGN);
}

sigset_t Q47SimSignals::waitMask()
{
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (int s : handled)
        sigdelset(&mask, s);
    return mask;
}

bool Q47SimSignals::stopRequested()
{
    return stopFlag != 0;
}

bool Q47SimSignals::takeSilenceToggle()
{
    return takeOne(silenceToggles);
}

bool Q47SimSignals::takeFaultToggle()
{
    return takeOne(faultToggles);
}

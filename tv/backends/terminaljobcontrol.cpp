// TTerminalJobControl; see terminaljobcontrol.h.
#include "tv/backends/terminaljobcontrol.h"

#include <ncurses.h>

#include <csignal>
#include <termios.h>
#include <unistd.h>

#include "tv/backends/terminalsignalslot.h"
#include "tv/tsignals.h"

namespace {

volatile sig_atomic_t stopWanted = 0;
volatile sig_atomic_t continued = 0;
const int jobSignals[] = {SIGTSTP, SIGCONT};
TTerminalSignalSlot jobSlots[NSIG];

extern "C" void onJobControl(int sig)
{
    if (sig == SIGTSTP)
        stopWanted = 1;
    else
        continued = 1;
}

}  // namespace

void TTerminalJobControl::install()
{
    // Ours only where the signal has its default action: a program started
    // with SIGTSTP ignored keeps ignoring it. No SA_RESTART: the sleeping
    // ppoll must wake up.
    for (int sig : jobSignals)
        if (TTerminalSignalSlot::isDefault(sig))
            jobSlots[sig].install(sig, onJobControl, 0);
}

void TTerminalJobControl::remove()
{
    for (int sig : jobSignals)
        jobSlots[sig].restore(sig);
}

void TTerminalJobControl::enableSuspendKey()
{
    if (!jobSlots[SIGTSTP].installed)
        return;
    termios t{};
    if (::tcgetattr(STDIN_FILENO, &t) == 0) {
        t.c_lflag |= ISIG;
        t.c_cc[VINTR] = _POSIX_VDISABLE;
        t.c_cc[VQUIT] = _POSIX_VDISABLE;
        if (::tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0)
            def_prog_mode();  // what curses puts back after a suspend
    }
}

bool TTerminalJobControl::stopAsked()
{
    return stopWanted != 0;
}

bool TTerminalJobControl::takeContinued()
{
    if (!continued)
        return false;
    continued = 0;
    return true;
}

void TTerminalJobControl::stopUntilContinued()
{
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction ours{};
    ::sigaction(SIGTSTP, &dfl, &ours);
    sigset_t let;
    sigemptyset(&let);
    sigaddset(&let, SIGTSTP);
    sigaddset(&let, SIGCONT);
    for (int sig : TSignals::termination())
        sigaddset(&let, sig);
    sigset_t before;
    ::sigprocmask(SIG_UNBLOCK, &let, &before);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    stopWanted = 0;
    continued = 0;  // the SIGCONT that woke us is this stop's own
}

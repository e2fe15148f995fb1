// TTerminalJobControl; see terminaljobcontrol.h.
#include "tv/backends/terminaljobcontrol.h"

#include <ncurses.h>

#include <csignal>
#include <termios.h>
#include <unistd.h>

#include "tv/tsignals.h"

namespace {

volatile sig_atomic_t stopWanted = 0;
volatile sig_atomic_t continued = 0;
const int jobSignals[] = {SIGTSTP, SIGCONT};
struct sigaction previousJobActions[NSIG];
bool jobHandlerInstalled[NSIG];

extern "C" void onJobControl(int sig)
{
    if (sig == SIGTSTP)
        stopWanted = 1;
    else
        continued = 1;
}

void installJobHandler(int sig)
{
    struct sigaction now{};
    if (::sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL)
        return;
    struct sigaction sa{};
    sa.sa_handler = onJobControl;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the sleeping ppoll must wake up
    if (::sigaction(sig, &sa, &previousJobActions[sig]) == 0)
        jobHandlerInstalled[sig] = true;
}

void removeJobHandler(int sig)
{
    if (!jobHandlerInstalled[sig])
        return;
    jobHandlerInstalled[sig] = false;
    ::sigaction(sig, &previousJobActions[sig], nullptr);
}

}  // namespace

void TTerminalJobControl::install()
{
    for (int sig : jobSignals)
        installJobHandler(sig);
}

void TTerminalJobControl::remove()
{
    for (int sig : jobSignals)
        removeJobHandler(sig);
}

void TTerminalJobControl::enableSuspendKey()
{
    if (!jobHandlerInstalled[SIGTSTP])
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

// TTerminalBackend over ncursesw; see terminalbackend.h.
#include "tv/backends/terminalbackend.h"

#include <ncurses.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tv/backends/terminalcheck.h"
#include "tv/backends/terminalclock.h"
#include "tv/backends/terminalgiveback.h"
#include "tv/backends/terminaljobcontrol.h"
#include "tv/backends/terminalmodes.h"
#include "tv/tsignals.h"

namespace {

SCREEN* theScreen = nullptr;

void mouseReports(bool on)
{
    if (on)
        writeToTerminal(terminalMouseOn, sizeof terminalMouseOn - 1);
    else
        writeToTerminal(terminalMouseOff, sizeof terminalMouseOff - 1);
}

}  // namespace

std::unique_ptr<TBackend> makeTerminalBackend()
{
    return std::make_unique<TTerminalBackend>();
}

TTerminalBackend::TTerminalBackend()
{
    // ncursesw decodes and draws wide characters only under the user's locale.
    // LC_CTYPE alone: numbers keep printing the C way.
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    TTerminalGiveBack::install();
    TTerminalJobControl::install();

    if (!terminalUsable() || (theScreen = newterm(nullptr, stdout, stdin)) == nullptr) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "cannot use the terminal (TERM=%s)\n", term ? term : "");
        std::exit(1);
    }
    set_term(theScreen);
    raw();
    noecho();
    nonl();
    TTerminalJobControl::enableSuspendKey();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // Drawing must not stop half way because a key is waiting: we redraw only
    // what changed, so an interrupted update would stay half done.
    typeahead(-1);
    if (std::getenv("ESCDELAY") == nullptr)
        set_escdelay(25);
    screen_.setUp(utf8);
    input_.setUpKeys();
    TTerminalGiveBack::arm();

    // SIGWINCH (curses's handler turns it into KEY_RESIZE), the termination
    // and the job-control signals are only let in while we sleep in ppoll, so
    // none is lost between looking for input and going to sleep.
    sigset_t block;
    sigemptyset(&block);
    for (int sig : {SIGWINCH, SIGTSTP, SIGCONT})
        sigaddset(&block, sig);
    for (int sig : TSignals::termination())
        sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &blockedMask_);
    // TSignals owns the termination signals' mask (the mask it found, without
    // them); we add SIGWINCH and job control, which are ours.
    waitMask_ = *TSignals::waitMask();
    for (int sig : {SIGWINCH, SIGTSTP, SIGCONT})
        sigdelset(&waitMask_, sig);

    // A screen that newterm made counts as not yet started until it has
    // been through endwin() once, and until then curses sends every cursor
    // movement in a write() of its own: three system calls for a counter
    // that changes. Once round, before anything is drawn, makes a refresh
    // one write().
    endwin();
    refresh();

    mouseReports(true);
    screen_.hideCursor();
}

TTerminalBackend::~TTerminalBackend()
{
    if (!suspended_)
        giveBack();
    TTerminalGiveBack::setTaken(false);
    TTerminalGiveBack::remove();
    TTerminalJobControl::remove();
    delscreen(theScreen);
    theScreen = nullptr;
    sigprocmask(SIG_SETMASK, &blockedMask_, nullptr);
}

void TTerminalBackend::giveBack()
{
    mouseReports(false);
    curs_set(1);
    endwin();
}

TPoint TTerminalBackend::size()
{
    return {std::max(COLS, 1), std::max(LINES, 1)};
}

void TTerminalBackend::flush(const TScreenCell* cells, TPoint size, TPoint cursor, bool cursorVisible,
                             const TDrawnRows& drawn)
{
    if (!suspended_)
        screen_.flush(cells, size, cursor, cursorVisible, drawn);
}

bool TTerminalBackend::getEvent(TEvent& event)
{
    if (suspended_)
        return false;
    const bool got = input_.next(event);
    if (input_.takeResized())
        screen_.repaintAll();
    if (!got)
        return false;
    screen_.answering();  // what this event changes goes out at once
    return true;
}

// How long wait may sleep: until the caller's deadline, a held refresh or a
// mouse auto-repeat, at most maxMs; -1: for ever.
std::int64_t TTerminalBackend::wakeInNs(const TIdleWait& w, int maxMs) const
{
    // ppoll takes nanoseconds: a deadline is kept to the nanosecond, so an
    // in-process line (a character every 1.25 ms) is never held up by a
    // millisecond of rounding.
    std::int64_t timeoutNs = maxMs < 0 ? -1 : static_cast<std::int64_t>(maxMs) * 1000000;
    if (w.deadlineNs >= 0) {
        const std::int64_t left = std::max<std::int64_t>(w.deadlineNs - terminalNowNs(), 0);
        timeoutNs = timeoutNs < 0 ? left : std::min(timeoutNs, left);
    }
    // A held refresh goes out at the first pass after the gap; should
    // nothing else wake the loop, it wakes for it half a gap later. A held
    // mouse button wakes it for its next auto-repeat.
    for (const std::int64_t atMs : {screen_.heldWakeMs(), input_.nextAutoMs()}) {
        if (atMs < 0)
            continue;
        const std::int64_t ns = std::max<std::int64_t>(atMs - terminalNowMs(), 0) * 1000000;
        timeoutNs = timeoutNs < 0 ? ns : std::min(timeoutNs, ns);
    }
    return timeoutNs;
}

// ppoll that finds a descriptor ready as it starts restores the blocking
// mask without delivering a signal that was pending: let it in now, or a
// line or terminal that stays ready would keep it out for good. One that
// slept first had no signal pending as it started (it would have ended at
// once with EINTR); a signal that comes with the descriptor's wake-up goes
// in at the next sleep. So only a ppoll back at once asks (a system call).
void TTerminalBackend::letPendingSignalsIn()
{
    sigset_t pending;
    if (::sigpending(&pending) != 0 || !sigisemptyset(&pending)) {
        sigset_t held;
        ::sigprocmask(SIG_SETMASK, &waitMask_, &held);
        ::sigprocmask(SIG_SETMASK, &held, nullptr);
    }
}

void TTerminalBackend::wait(const TIdleWait& w, int maxMs)
{
    if (suspended_ || input_.hasQueued())
        return;
    const std::int64_t timeoutNs = wakeInNs(w, maxMs);
    pollfd fds[1 + TIdleWait::maxSources] = {{STDIN_FILENO, POLLIN, 0}};
    nfds_t n = 1;
    for (int i = 0; i < w.count; ++i)
        fds[n++] = {w.sources[i].fd, POLLIN, 0};
    timespec ts{};
    timespec* tsp = nullptr;
    if (timeoutNs >= 0) {
        ts.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
        ts.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
        tsp = &ts;
    }
    // EINTR (a signal) simply ends the wait.
    const std::int64_t before = terminalNowNs();
    const int ready = ::ppoll(fds, n, tsp, &waitMask_);
    // Keys, and curses's KEY_RESIZE after a SIGWINCH let in here.
    if (ready != 0 && (ready < 0 || fds[0].revents != 0))
        input_.mayBePending();
    for (int i = 0; ready > 0 && i < w.count; ++i)
        if (fds[1 + i].revents != 0 && w.sources[i].ready != nullptr)
            w.sources[i].ready();
    if (ready > 0 && terminalNowNs() - before < backAtOnceNs)
        letPendingSignalsIn();
    // The terminal is gone (its window closed, the session hung up): nobody
    // can ever type Alt-X again, so end the program the way SIGHUP does
    // rather than wake for ever on the dead descriptor.
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        TSignals::raise(SIGHUP);

    if (TTerminalJobControl::stopAsked()) {
        // Ctrl-Z or kill -TSTP: the terminal goes back as at exit, we stop,
        // and once continued take it again, redrawn at whatever size it has
        // now. A termination signal while stopped leaves the terminal alone.
        const bool wasSuspended = suspended_;
        suspend();
        TTerminalJobControl::stopUntilContinued();
        if (!wasSuspended && !TSignals::pending())
            resume();
    } else if (TTerminalJobControl::takeContinued()) {
        // Continued after a stop we did not ask for (SIGSTOP): the shell had
        // the terminal meanwhile and may have changed its modes and screen.
        if (!suspended_)
            retake();
    }
}

void TTerminalBackend::suspend()
{
    if (suspended_)
        return;
    giveBack();
    TTerminalGiveBack::setTaken(false);
    suspended_ = true;
}

void TTerminalBackend::resume()
{
    if (!suspended_)
        return;
    suspended_ = false;
    // The terminal may have changed size meanwhile: nobody told us (SIGWINCH
    // goes to the foreground job, which we were not).
    followTerminalSize();
    refresh();  // curses takes the terminal again: its modes, the alternate screen
    TTerminalGiveBack::setTaken(true);
    retake();
}

void TTerminalBackend::retake()
{
    input_.mayBePending();
    reset_prog_mode();
    followTerminalSize();
    mouseReports(true);
    screen_.forgetCursor();
    screen_.repaintAll();
}

void TTerminalBackend::followTerminalSize()
{
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        is_term_resized(ws.ws_row, ws.ws_col))
        resizeterm(ws.ws_row, ws.ws_col);
}

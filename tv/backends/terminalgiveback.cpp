// TTerminalGiveBack; see terminalgiveback.h.
#include "tv/backends/terminalgiveback.h"

#include <ncurses.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

#include "tv/backends/terminalmodes.h"
#include "tv/backends/terminalsignalslot.h"
#include "tv/tsignals.h"

namespace {

// The way back for the crash path: saved before curses changed anything, so
// a signal handler needs nothing but tcsetattr and write.
struct termios savedTermios;
bool haveSavedTermios = false;
char exitBytes[256];
std::size_t exitLength = 0;
volatile sig_atomic_t terminalTaken = 0;
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
TTerminalSignalSlot giveBackSlots[NSIG];  // the crash and termination signals'

void appendExitBytes(const char* s)
{
    if (s == nullptr || s == reinterpret_cast<const char*>(-1))
        return;
    const std::size_t n = std::strlen(s);
    if (exitLength + n < sizeof exitBytes) {
        std::memcpy(exitBytes + exitLength, s, n);
        exitLength += n;
    }
}

extern "C" void onCrashSignal(int sig)
{
    if (terminalTaken) {
        terminalTaken = 0;
        if (haveSavedTermios)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
        writeToTerminal(exitBytes, exitLength);
    }
    // Hand the signal to whoever had it before (the default action, or a
    // sanitizer's report).
    ::sigaction(sig, &giveBackSlots[sig].previous, nullptr);
    ::raise(sig);
}

// The terminal must come back also when the program leaves through exit()
// with the application still alive.
void giveBackAtExit()
{
    if (terminalTaken) {
        terminalTaken = 0;
        writeToTerminal(terminalMouseOff, sizeof terminalMouseOff - 1);
        endwin();
    }
}

}  // namespace

void TTerminalGiveBack::install()
{
    haveSavedTermios = ::tcgetattr(STDIN_FILENO, &savedTermios) == 0;

    for (int sig : crashSignals)
        giveBackSlots[sig].install(sig, onCrashSignal, SA_RESETHAND | SA_NODEFER);
    // A termination signal nobody handles would kill us with the terminal still
    // in raw mode: give it back first. Whoever installs a handler of their own
    // (before or after us) takes precedence.
    for (int sig : TSignals::termination())
        if (TTerminalSignalSlot::isDefault(sig))
            giveBackSlots[sig].install(sig, onCrashSignal, SA_RESETHAND | SA_NODEFER);
}

void TTerminalGiveBack::arm()
{
    exitLength = 0;
    appendExitBytes(terminalMouseOff);
    appendExitBytes(tigetstr("sgr0"));
    appendExitBytes(tigetstr("cnorm"));
    appendExitBytes(tigetstr("rmcup"));
    terminalTaken = 1;
    static bool atExitRegistered = false;
    if (!atExitRegistered) {
        std::atexit(giveBackAtExit);
        atExitRegistered = true;
    }
}

void TTerminalGiveBack::setTaken(bool taken)
{
    terminalTaken = taken ? 1 : 0;
}

void TTerminalGiveBack::remove()
{
    for (int sig : crashSignals)
        giveBackSlots[sig].restore(sig, onCrashSignal);
    for (int sig : TSignals::termination())
        giveBackSlots[sig].restore(sig, onCrashSignal);
}

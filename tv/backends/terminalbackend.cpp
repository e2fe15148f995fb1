// TTerminalBackend over ncursesw; see terminalbackend.h.
#include "tv/backends/terminalbackend.h"

#include <ncurses.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "tv/backends/terminalcheck.h"
#include "tv/backends/terminalglyphs.h"
#include "tv/tconsts.h"
#include "tv/tsignals.h"

namespace {

// Key codes of our own, above anything curses assigns.
constexpr int keySgrMouse = KEY_MAX + 1;
constexpr int keyFirstFree = KEY_MAX + 2;

constexpr char mouseOn[] = "\033[?1002h\033[?1006h";
constexpr char mouseOff[] = "\033[?1002l\033[?1006l";

// The way back for the crash path: saved before curses changed anything, so
// a signal handler needs nothing but tcsetattr and write.
struct termios savedTermios;
bool haveSavedTermios = false;
char exitBytes[256];
std::size_t exitLength = 0;
volatile sig_atomic_t terminalTaken = 0;
struct sigaction previousCrashActions[NSIG];
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
bool giveBackInstalled[NSIG];

// Job control: SIGTSTP (the terminal's suspend key, kill -TSTP) and SIGCONT.
// The handlers only note the signal; like the termination signals they get
// in only while we sleep, and wait() does the work.
volatile sig_atomic_t stopAsked = 0;
volatile sig_atomic_t continued = 0;
const int jobSignals[] = {SIGTSTP, SIGCONT};
struct sigaction previousJobActions[NSIG];
bool jobHandlerInstalled[NSIG];

extern "C" void onJobControl(int sig)
{
    if (sig == SIGTSTP)
        stopAsked = 1;
    else
        continued = 1;
}

SCREEN* theScreen = nullptr;

void writeAll(const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t k = ::write(STDOUT_FILENO, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
}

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
        writeAll(exitBytes, exitLength);
    }
    // Hand the signal to whoever had it before (the default action, or a
    // sanitizer's report).
    ::sigaction(sig, &previousCrashActions[sig], nullptr);
    ::raise(sig);
}

void installGiveBack(int sig)
{
    struct sigaction sa{};
    sa.sa_handler = onCrashSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    if (::sigaction(sig, &sa, &previousCrashActions[sig]) == 0)
        giveBackInstalled[sig] = true;
}

// Puts back what was there before, unless someone replaced our handler since.
void removeGiveBack(int sig)
{
    if (!giveBackInstalled[sig])
        return;
    giveBackInstalled[sig] = false;
    struct sigaction now{};
    if (::sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == onCrashSignal)
        ::sigaction(sig, &previousCrashActions[sig], nullptr);
}

// Ours only where the signal has its default action: a program started with
// SIGTSTP ignored keeps ignoring it.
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

// Stops the process as SIGTSTP's default action does, until SIGCONT. Where
// job control does not apply (an orphaned process group, which no shell could
// continue) the kernel drops the stop and we go on at once. A termination
// signal that comes while we are stopped is let in, so that it is seen first
// thing after the SIGCONT that comes with it.
void stopUntilContinued()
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
    stopAsked = 0;
    continued = 0;  // the SIGCONT that woke us is this stop's own
}

// The terminal must come back also when the program leaves through exit()
// with the application still alive.
void giveBackAtExit()
{
    if (terminalTaken) {
        terminalTaken = 0;
        writeAll(mouseOff, sizeof mouseOff - 1);
        endwin();
    }
}

std::int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TEvent keyEvent(TTermKey key)
{
    TEvent ev;
    ev.what = evKeyDown;
    ev.keyDown.keyCode = key.keyCode;
    ev.keyDown.controlKeyState = key.controlKeyState;
    return ev;
}

}  // namespace

std::unique_ptr<TBackend> makeBackend()
{
    return std::make_unique<TTerminalBackend>();
}

TTerminalBackend::TTerminalBackend()
{
    // ncursesw decodes and draws wide characters only under the user's locale.
    // LC_CTYPE alone: numbers keep printing the C way.
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    haveSavedTermios = ::tcgetattr(STDIN_FILENO, &savedTermios) == 0;

    for (int sig : crashSignals)
        installGiveBack(sig);
    // A termination signal nobody handles would kill us with the terminal still
    // in raw mode: give it back first. Whoever installs a handler of their own
    // (before or after us) takes precedence. Before newterm, which otherwise
    // puts in SIGINT/SIGTERM/SIGTSTP handlers that leave the mouse modes on.
    for (int sig : TSignals::termination()) {
        struct sigaction now{};
        if (::sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
            installGiveBack(sig);
    }
    for (int sig : jobSignals)
        installJobHandler(sig);

    if (!terminalUsable() || (theScreen = newterm(nullptr, stdout, stdin)) == nullptr) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "cannot use the terminal (TERM=%s)\n", term ? term : "");
        std::exit(1);
    }
    set_term(theScreen);
    raw();
    noecho();
    nonl();
    if (jobHandlerInstalled[SIGTSTP]) {
        // The terminal's suspend key (Ctrl-Z) stops us as it stops any other
        // program; interrupt and quit stay plain keys (Ctrl-C is Page Down).
        termios t{};
        if (::tcgetattr(STDIN_FILENO, &t) == 0) {
            t.c_lflag |= ISIG;
            t.c_cc[VINTR] = _POSIX_VDISABLE;
            t.c_cc[VQUIT] = _POSIX_VDISABLE;
            if (::tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0)
                def_prog_mode();  // what curses puts back after a suspend
        }
    }
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // Drawing must not stop half way because a key is waiting: we redraw only
    // what changed, so an interrupted update would stay half done.
    typeahead(-1);
    if (std::getenv("ESCDELAY") == nullptr)
        set_escdelay(25);
    setUpColours();
    setUpKeys();

    exitLength = 0;
    appendExitBytes(mouseOff);
    appendExitBytes(tigetstr("sgr0"));
    appendExitBytes(tigetstr("cnorm"));
    appendExitBytes(tigetstr("rmcup"));
    terminalTaken = 1;
    static bool atExitRegistered = false;
    if (!atExitRegistered) {
        std::atexit(giveBackAtExit);
        atExitRegistered = true;
    }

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

    writeAll(mouseOn, sizeof mouseOn - 1);
    curs_set(0);
    cursorShown_ = 0;
}

TTerminalBackend::~TTerminalBackend()
{
    if (!suspended_) {
        writeAll(mouseOff, sizeof mouseOff - 1);
        curs_set(1);
        endwin();
    }
    terminalTaken = 0;
    for (int sig : crashSignals)
        removeGiveBack(sig);
    for (int sig : TSignals::termination())
        removeGiveBack(sig);
    for (int sig : jobSignals)
        removeJobHandler(sig);
    delscreen(theScreen);
    theScreen = nullptr;
    sigprocmask(SIG_SETMASK, &blockedMask_, nullptr);
}

void TTerminalBackend::setUpColours()
{
    // PC colour order (blue before red) to curses's (red before blue).
    static const short pcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                        COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    int mode = 0;  // 0: monochrome, 8: bright foreground as bold, 16: all 16 foregrounds
    if (has_colors() && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS >= 128)
            mode = 16;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            mode = 8;
    }
    // Pair fg * 8 + bg, except that light gray on black, the commonest, takes
    // pair 0 (fixed as white on black here), and black on black its number:
    // so 64 pairs are enough on an 8-colour terminal.
    auto pairOf = [](int fg, int bg) {
        const int p = fg * 8 + bg;
        return static_cast<short>(p == 7 * 8 ? 0 : p == 0 ? 7 * 8 : p);
    };
    if (mode != 0) {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int fg = 0; fg < mode; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                if (pairOf(fg, bg) != 0)
                    init_pair(pairOf(fg, bg), static_cast<short>(pcToCurses[fg & 7] + (fg & 8)), pcToCurses[bg]);
    }
    // Blink and the bright backgrounds it stands for are dropped.
    for (int a = 0; a < 256; ++a) {
        const int fg = a & 15;
        const int bg = (a >> 4) & 7;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        if (mode == 16) {
            pair = pairOf(fg, bg);
        } else if (mode == 8) {
            pair = pairOf(fg & 7, bg);
            if (fg & 8)
                attrs |= A_BOLD;
        } else {
            if (bg > (fg & 7))
                attrs |= A_REVERSE;
            if (fg & 8)
                attrs |= A_BOLD;
        }
        cellAttrs_[a] = static_cast<std::uint32_t>(attrs);
        cellPairs_[a] = pair;
    }
}

void TTerminalBackend::setUpKeys()
{
    struct Fixed {
        int code;
        TTermKey key;
    };
    static const Fixed fixed[] = {
        {KEY_UP, {kbUp, 0}}, {KEY_DOWN, {kbDown, 0}}, {KEY_LEFT, {kbLeft, 0}}, {KEY_RIGHT, {kbRight, 0}},
        {KEY_HOME, {kbHome, 0}}, {KEY_END, {kbEnd, 0}}, {KEY_PPAGE, {kbPgUp, 0}}, {KEY_NPAGE, {kbPgDn, 0}},
        {KEY_IC, {kbIns, 0}}, {KEY_DC, {kbDel, 0}}, {KEY_BTAB, {kbShiftTab, kbShift}},
        {KEY_ENTER, {kbEnter, 0}}, {KEY_BACKSPACE, {kbBack, 0}},
        {KEY_SLEFT, {kbLeft, kbShift}}, {KEY_SRIGHT, {kbRight, kbShift}}, {KEY_SR, {kbUp, kbShift}},
        {KEY_SF, {kbDown, kbShift}}, {KEY_SHOME, {kbHome, kbShift}}, {KEY_SEND, {kbEnd, kbShift}},
        {KEY_SPREVIOUS, {kbPgUp, kbShift}}, {KEY_SNEXT, {kbPgDn, kbShift}},
        {KEY_SDC, {kbShiftDel, kbShift}}, {KEY_SIC, {kbShiftIns, kbShift}},
        {KEY_A1, {kbHome, 0}}, {KEY_A3, {kbPgUp, 0}}, {KEY_C1, {kbEnd, 0}}, {KEY_C3, {kbPgDn, 0}},
        {KEY_FIND, {kbHome, 0}}, {KEY_SELECT, {kbEnd, 0}},
    };
    for (const auto& f : fixed)
        keyMap_[f.code] = f.key;

    // Modified cursor keys: xterm's extended capabilities (kLFT5 = Ctrl-Left)
    // get their codes at run time. Where terminfo lacks one (TERM=screen) we
    // bind xterm's sequence ourselves.
    struct Modified {
        const char* cap;  // extended capability name without the modifier digit
        const char* seq;  // xterm sequence, %c = modifier digit
        ushort plain, shift, alt, ctrl;
    };
    static const Modified modified[] = {
        {"kUP", "\033[1;%cA", kbUp, kbUp, 0x9800, 0x8D00},
        {"kDN", "\033[1;%cB", kbDown, kbDown, 0xA000, 0x9100},
        {"kRIT", "\033[1;%cC", kbRight, kbRight, 0x9D00, kbCtrlRight},
        {"kLFT", "\033[1;%cD", kbLeft, kbLeft, 0x9B00, kbCtrlLeft},
        {"kHOM", "\033[1;%cH", kbHome, kbHome, 0x9700, kbCtrlHome},
        {"kEND", "\033[1;%cF", kbEnd, kbEnd, 0x9F00, kbCtrlEnd},
        {"kPRV", "\033[5;%c~", kbPgUp, kbPgUp, 0x9900, kbCtrlPgUp},
        {"kNXT", "\033[6;%c~", kbPgDn, kbPgDn, 0xA100, kbCtrlPgDn},
        {"kDC", "\033[3;%c~", kbDel, kbShiftDel, 0xA300, kbCtrlDel},
        {"kIC", "\033[2;%c~", kbIns, kbShiftIns, 0xA200, kbCtrlIns},
    };
    int nextFree = keyFirstFree;
    auto bind = [&](const char* s, TTermKey key, bool mayDefine) {
        if (s == nullptr || s == reinterpret_cast<const char*>(-1) || *s == 0)
            return;
        int code = key_defined(s);
        if (code == 0 && mayDefine) {
            code = nextFree++;
            if (define_key(s, code) != OK)
                return;
        }
        if (code > 0 && keyMap_.find(code) == keyMap_.end())
            keyMap_[code] = key;
    };
    for (const auto& m : modified) {
        for (char digit : {'2', '3', '5', '6'}) {
            TTermKey key;
            switch (digit) {
            case '2': key = {m.shift, kbShift}; break;
            case '3': key = {m.alt, kbAltShift}; break;
            case '5': key = {m.ctrl, kbCtrlShift}; break;
            default: key = {m.ctrl, static_cast<ushort>(kbCtrlShift | kbShift)}; break;
            }
            char cap[16];
            std::snprintf(cap, sizeof cap, "%s%c", m.cap, digit);
            bind(tigetstr(cap), key, false);
            char seq[16];
            std::snprintf(seq, sizeof seq, m.seq, digit);
            bind(seq, key, true);
        }
    }

    // Modified function keys the terminfo entry lacks (TERM=screen): bind
    // xterm's sequences to the codes curses gives them elsewhere.
    static const char* const fnSeq[12] = {"\033[1;%cP", "\033[1;%cQ", "\033[1;%cR", "\033[1;%cS",
                                          "\033[15;%c~", "\033[17;%c~", "\033[18;%c~", "\033[19;%c~",
                                          "\033[20;%c~", "\033[21;%c~", "\033[23;%c~", "\033[24;%c~"};
    static const std::pair<char, int> fnGroups[] = {{'2', 12}, {'5', 24}, {'6', 36}, {'3', 48}};
    for (int i = 0; i < 12; ++i) {
        for (const auto& [digit, offset] : fnGroups) {
            char seq[16];
            std::snprintf(seq, sizeof seq, fnSeq[i], digit);
            if (key_defined(seq) == 0)
                define_key(seq, KEY_F(i + 1 + offset));
        }
    }
    // The plain editing and cursor keys in both of xterm's forms and the
    // VT220 one: a terminal whose terminfo names only one of them (xterm-256color
    // inside tmux gets \E[1~ for Home) still works. Also the keypad's Enter.
    static const std::pair<const char*, int> plainKeys[] = {
        {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033[H", KEY_HOME}, {"\033[F", KEY_END},
        {"\033OH", KEY_HOME}, {"\033OF", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
        {"\033[2~", KEY_IC}, {"\033[3~", KEY_DC}, {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
        {"\033[A", KEY_UP}, {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP}, {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
        {"\033[Z", KEY_BTAB}, {"\033OM", KEY_ENTER},
    };
    for (const auto& [seq, code] : plainKeys)
        if (key_defined(seq) == 0)
            define_key(seq, code);

    define_key("\033[<", keySgrMouse);
}

TPoint TTerminalBackend::size()
{
    return {std::max(COLS, 1), std::max(LINES, 1)};
}

void TTerminalBackend::flush(const TScreenCell* cells, TPoint size, TPoint cursor, bool cursorVisible, bool drawn)
{
    if (suspended_ || cells == nullptr || size.x <= 0 || size.y <= 0)
        return;
    const std::size_t count = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
    // Changes that no key or mouse brought (the link's counters, a clock)
    // go out at most every minFlushGapMs, five times a second: each refresh
    // costs a terminal update, and a read-out changing faster than that
    // tells the operator nothing more. What answers input goes out at once.
    const std::int64_t now = monotonicMs();
    drawn = drawn || held_;
    if (drawn && !answering_ && !repaintAll_ && size == shadowSize_ && now - lastFlushMs_ < minFlushGapMs) {
        held_ = true;
        return;
    }
    if (drawn) {
        held_ = false;
        lastFlushMs_ = now;
    }
    answering_ = false;
    if (!(size == shadowSize_) || shadow_.size() != count || repaintAll_) {
        shadow_.assign(count, ~std::uint32_t{0});
        shadowSize_ = size;
        if (repaintAll_)
            clearok(curscr, TRUE);
        repaintAll_ = false;
        drawn = true;
    }
    const int rows = std::min(size.y, LINES);
    const int cols = std::min(size.x, COLS);
    bool changed = false;
    // Nothing drawn since the last flush: the shadow still matches the frame.
    for (int y = 0; drawn && y < rows; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x);
        for (int x = 0; x < cols; ++x) {
            const TScreenCell cell = cells[row + static_cast<std::size_t>(x)];
            const std::uint32_t packed = cell.ch | static_cast<std::uint32_t>(cell.attr) << 8;
            std::uint32_t& shown = shadow_[row + static_cast<std::size_t>(x)];
            if (shown == packed)
                continue;
            shown = packed;
            changed = true;
            const attr_t attrs = cellAttrs_[cell.attr];
            const short pair = cellPairs_[cell.attr];
            if (utf8_) {
                const wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), 0};
                cchar_t cc;
                setcchar(&cc, text, attrs, pair, nullptr);
                // At the bottom right this reports ERR (no room to advance),
                // yet the character is placed.
                mvwadd_wch(stdscr, y, x, &cc);
            } else {
                chtype c;
                const char letter = cp437AcsLetter(cell.ch);
                if (letter != 0)
                    c = NCURSES_ACS(letter);
                else if (cell.ch == 0xDB)
                    c = ' ' | A_REVERSE;
                else
                    c = static_cast<unsigned char>(cp437ToAscii(cell.ch));
                mvwaddch(stdscr, y, x, c | attrs | COLOR_PAIR(pair));
            }
        }
    }
    const bool showCursor = cursorVisible && cursor.x >= 0 && cursor.y >= 0 && cursor.x < cols && cursor.y < rows;
    if (!changed && showCursor == (cursorShown_ == 1) && (!showCursor || cursor == lastCursor_))
        return;
    if (showCursor) {
        wmove(stdscr, cursor.y, cursor.x);
        lastCursor_ = cursor;
    }
    if (cursorShown_ != (showCursor ? 1 : 0)) {
        curs_set(showCursor ? 1 : 0);
        cursorShown_ = showCursor ? 1 : 0;
    }
    wnoutrefresh(stdscr);
    doupdate();
}

bool TTerminalBackend::getEvent(TEvent& event)
{
    if (suspended_)
        return false;
    if (queue_.empty() && inputPending_)
        readInput();
    if (queue_.empty()) {
        if (!mouse_.autoRepeat(monotonicMs(), event))
            return false;
    } else {
        event = queue_.front();
        queue_.pop_front();
    }
    answering_ = true;  // what this event changes goes out at once
    return true;
}

void TTerminalBackend::readInput()
{
    while (queue_.empty()) {
        wint_t ch = 0;
        const int rc = wget_wch(stdscr, &ch);
        if (rc == ERR) {
            // Neither curses's own buffer nor the terminal has anything:
            // until ppoll says otherwise, there is nothing to read.
            inputPending_ = false;
            return;
        }
        decode(rc, static_cast<char32_t>(ch));
    }
}

void TTerminalBackend::pushKey(TTermKey key, ushort extraState)
{
    if (key.keyCode == kbNoKey)
        return;
    key.controlKeyState |= extraState;
    queue_.push_back(keyEvent(key));
}

void TTerminalBackend::decode(int rc, char32_t ch, ushort extraState)
{
    if (mouse_.parsing()) {
        if (rc == OK) {
            TEvent ev;
            switch (mouse_.feed(ch, monotonicMs(), ev)) {
            case TSgrMouse::Step::More:
            case TSgrMouse::Step::NoEvent:
                return;
            case TSgrMouse::Step::Event:
                queue_.push_back(ev);
                return;
            case TSgrMouse::Step::Bad:
                break;  // ordinary input after all
            }
        } else {
            TEvent ignored;
            mouse_.feed(U'\uFFFF', 0, ignored);  // resets the decoder
        }
    }
    if (rc == KEY_CODE_YES) {
        const int code = static_cast<int>(ch);
        if (code == keySgrMouse) {
            mouse_.begin();
            return;
        }
        if (code == KEY_RESIZE) {
            // size() reads the new size; the core notices the change. What the
            // terminal shows now is anyone's guess: repaint everything.
            repaintAll_ = true;
            return;
        }
        if (code >= KEY_F(1) && code <= KEY_F(63)) {
            pushKey(functionKey(code - KEY_F0), extraState);
            return;
        }
        auto it = keyMap_.find(code);
        if (it != keyMap_.end())
            pushKey(it->second, extraState);
        return;
    }
    if (ch == 27 && extraState == 0) {
        decodeEscape();
        return;
    }
    if (extraState & kbAltShift) {
        pushKey(altCharKey(ch));
        return;
    }
    const TTermKey key = typedCharKey(ch);
    if (key.keyCode == kbNoKey && ch >= 0x80) {
        // Text the code page cannot hold (the euro sign): not typed, but
        // told, so the program can say why nothing happened.
        TEvent ev;
        ev.what = evCommand;
        ev.message.command = cmCharNotInCodePage;
        ev.message.infoLong = static_cast<std::int32_t>(ch);
        queue_.push_back(ev);
        return;
    }
    pushKey(key);
}

void TTerminalBackend::decodeEscape()
{
    // curses has already waited ESCDELAY for a sequence it knows; whatever
    // came with the ESC in the same burst means Alt. A run of ESCs is a run of
    // Esc keys (a loop, not recursion: a pasted flood must not eat the stack).
    for (;;) {
        wint_t next = 0;
        const int rc = wget_wch(stdscr, &next);
        if (rc == ERR) {
            pushKey({kbEsc, 0});
            return;
        }
        if (rc == KEY_CODE_YES) {
            decode(rc, static_cast<char32_t>(next), kbAltShift);
            return;
        }
        if (next == 27) {
            pushKey({kbEsc, 0});
            continue;
        }
        if (next == '[' || next == 'O') {
            // A sequence curses does not know (Alt-Shift-F3 on some terminal):
            // swallow it rather than type its tail into an input line.
            wint_t c = 0;
            int k = wget_wch(stdscr, &c);
            if (k == ERR) {
                pushKey(altCharKey(static_cast<char32_t>(next)));
                return;
            }
            if (next == '[') {
                int guard = 0;
                while (k == OK && !(c >= 0x40 && c <= 0x7E) && ++guard < 32)
                    k = wget_wch(stdscr, &c);
            }
            return;
        }
        decode(OK, static_cast<char32_t>(next), kbAltShift);
        return;
    }
}

void TTerminalBackend::wait(const TIdleWait& w, int maxMs)
{
    if (suspended_ || !queue_.empty())
        return;
    // ppoll takes nanoseconds: a deadline is kept to the nanosecond, so an
    // in-process line (a character every 1.25 ms) is never held up by a
    // millisecond of rounding.
    std::int64_t timeoutNs = maxMs < 0 ? -1 : static_cast<std::int64_t>(maxMs) * 1000000;
    if (w.deadlineNs >= 0) {
        const std::int64_t left = std::max<std::int64_t>(w.deadlineNs - monotonicNs(), 0);
        timeoutNs = timeoutNs < 0 ? left : std::min(timeoutNs, left);
    }
    if (held_) {
        // A held refresh goes out at the first pass after the gap; should
        // nothing else wake the loop, it wakes for it half a gap later.
        const std::int64_t ns =
            std::max<std::int64_t>(lastFlushMs_ + minFlushGapMs + minFlushGapMs / 2 - monotonicMs(), 0) * 1000000;
        timeoutNs = timeoutNs < 0 ? ns : std::min(timeoutNs, ns);
    }
    const std::int64_t autoAt = mouse_.nextAutoMs();
    if (autoAt >= 0) {
        const std::int64_t ns = std::max<std::int64_t>(autoAt - monotonicMs(), 0) * 1000000;
        timeoutNs = timeoutNs < 0 ? ns : std::min(timeoutNs, ns);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {w.fd, POLLIN, 0}};
    const nfds_t n = w.fd >= 0 ? 2 : 1;
    timespec ts{};
    timespec* tsp = nullptr;
    if (timeoutNs >= 0) {
        ts.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
        ts.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
        tsp = &ts;
    }
    // EINTR (a signal) simply ends the wait.
    const int ready = ::ppoll(fds, n, tsp, &waitMask_);
    // Keys, and curses's KEY_RESIZE after a SIGWINCH let in here.
    if (ready != 0 && (ready < 0 || fds[0].revents != 0))
        inputPending_ = true;
    if (ready > 0 && n == 2 && fds[1].revents != 0 && w.fdReady != nullptr)
        w.fdReady();
    if (ready > 0) {
        // ppoll that finds a descriptor ready restores the blocking mask
        // without delivering a signal that was pending: let it in now, or a
        // line or terminal that stays ready would keep it out for good.
        sigset_t pending;
        if (::sigpending(&pending) != 0 || !sigisemptyset(&pending)) {
            sigset_t held;
            ::sigprocmask(SIG_SETMASK, &waitMask_, &held);
            ::sigprocmask(SIG_SETMASK, &held, nullptr);
        }
    }
    // The terminal is gone (its window closed, the session hung up): nobody
    // can ever type Alt-X again, so end the program the way SIGHUP does
    // rather than wake for ever on the dead descriptor.
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        TSignals::raise(SIGHUP);

    if (stopAsked) {
        // Ctrl-Z or kill -TSTP: the terminal goes back as at exit, we stop,
        // and once continued take it again, redrawn at whatever size it has
        // now. A termination signal while stopped leaves the terminal alone.
        const bool wasSuspended = suspended_;
        suspend();
        stopUntilContinued();
        if (!wasSuspended && !TSignals::pending())
            resume();
    } else if (continued) {
        // Continued after a stop we did not ask for (SIGSTOP): the shell had
        // the terminal meanwhile and may have changed its modes and screen.
        continued = 0;
        if (!suspended_)
            retake();
    }
}

void TTerminalBackend::suspend()
{
    if (suspended_)
        return;
    writeAll(mouseOff, sizeof mouseOff - 1);
    curs_set(1);
    endwin();
    terminalTaken = 0;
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
    terminalTaken = 1;
    retake();
}

void TTerminalBackend::retake()
{
    inputPending_ = true;
    reset_prog_mode();
    followTerminalSize();
    writeAll(mouseOn, sizeof mouseOn - 1);
    cursorShown_ = -1;
    repaintAll_ = true;
}

void TTerminalBackend::followTerminalSize()
{
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        is_term_resized(ws.ws_row, ws.ws_col))
        resizeterm(ws.ws_row, ws.ws_col);
}

// TTerminalInput over ncursesw; see terminalinput.h.
#include "tv/backends/terminalinput.h"

#include <ncurses.h>

#include <cstdio>
#include <utility>

#include "tv/backends/terminalclock.h"
#include "tv/tconsts.h"

namespace {

// Key codes of our own, above anything curses assigns.
constexpr int keySgrMouse = KEY_MAX + 1;
constexpr int keyFirstFree = KEY_MAX + 2;

TEvent keyEvent(TTermKey key)
{
    TEvent ev;
    ev.what = evKeyDown;
    ev.keyDown.keyCode = key.keyCode;
    ev.keyDown.controlKeyState = key.controlKeyState;
    return ev;
}

}  // namespace

void TTerminalInput::setUpKeys()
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

bool TTerminalInput::next(TEvent& event)
{
    if (queue_.empty() && inputPending_)
        readInput();
    if (queue_.empty())
        return mouse_.autoRepeat(terminalNowMs(), event);
    event = queue_.front();
    queue_.pop_front();
    return true;
}

bool TTerminalInput::takeResized()
{
    const bool was = resized_;
    resized_ = false;
    return was;
}

void TTerminalInput::readInput()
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

void TTerminalInput::pushKey(TTermKey key, ushort extraState)
{
    if (key.keyCode == kbNoKey)
        return;
    key.controlKeyState |= extraState;
    queue_.push_back(keyEvent(key));
}

void TTerminalInput::decode(int rc, char32_t ch, ushort extraState)
{
    if (mouse_.parsing()) {
        if (rc == OK) {
            TEvent ev;
            switch (mouse_.feed(ch, terminalNowMs(), ev)) {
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
            resized_ = true;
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

void TTerminalInput::decodeEscape()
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

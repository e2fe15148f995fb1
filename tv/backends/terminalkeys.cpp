// Terminal input to BIOS keys and mouse events; see terminalkeys.h.
#include "tv/backends/terminalkeys.h"

#include "tv/backends/terminalglyphs.h"

namespace {

// The letter's scan code, as its plain key carries it (0x1E for 'a').
ushort scanOfLetter(char lower)
{
    return keyCodeOfChar(static_cast<uchar>(lower)) & 0xFF00;
}

}  // namespace

TTermKey functionKey(int n)
{
    if (n < 1 || n > 63)
        return {};
    const int group = (n - 1) / 12;
    const int i = (n - 1) % 12;
    // Scan codes of F1, of F11 and F12, per shift group (plain, Shift, Ctrl, Alt).
    static const ushort f1[] = {0x3B, 0x54, 0x5E, 0x68};
    static const ushort f11[] = {0x85, 0x87, 0x89, 0x8B};
    static const ushort state[] = {0, kbShift, kbCtrlShift, kbAltShift};
    static const int groupOf[] = {0, 1, 2, 2, 3, 3};  // Ctrl+Shift as Ctrl, Alt+Shift as Alt
    const int g = groupOf[group];
    const ushort scan = i < 10 ? static_cast<ushort>(f1[g] + i) : static_cast<ushort>(f11[g] + (i - 10));
    return {static_cast<ushort>(scan << 8), state[g]};
}

TTermKey typedCharKey(char32_t ch)
{
    switch (ch) {
    case 0:
        return {};
    case 8:
    case 127:
        return {kbBack, 0};
    case 9:
        return {kbTab, 0};
    case 10:
    case 13:
        return {kbEnter, 0};
    case 27:
        return {kbEsc, 0};
    case 28:
        return {0x2B1C, kbCtrlShift};
    case 29:
        return {0x1B1D, kbCtrlShift};
    case 30:
        return {0x071E, kbCtrlShift};
    case 31:
        return {0x0C1F, kbCtrlShift};
    default:
        break;
    }
    if (ch < 27) {
        const char letter = static_cast<char>('a' + ch - 1);
        return {static_cast<ushort>(scanOfLetter(letter) | ch), kbCtrlShift};
    }
    const int c = unicodeToCp437(ch);
    if (c < 0)
        return {};
    return {keyCodeOfChar(static_cast<uchar>(c)), 0};
}

TTermKey altCharKey(char32_t ch)
{
    if (ch >= 'A' && ch <= 'Z')
        ch = ch - 'A' + 'a';
    if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
        return {getAltCode(static_cast<char>(ch)), kbAltShift};
    switch (ch) {
    case ' ':
        return {kbAltSpace, kbAltShift};
    case '-':
        return {kbAltMinus, kbAltShift};
    case '=':
        return {kbAltEqual, kbAltShift};
    case 8:
    case 127:
        return {0x0E00, kbAltShift};
    default:
        break;
    }
    TTermKey k = typedCharKey(ch);
    if (k.keyCode != kbNoKey)
        k.controlKeyState |= kbAltShift;
    return k;
}

void TSgrMouse::begin()
{
    state_ = State::Button;
    field_[0] = field_[1] = field_[2] = 0;
    digits_ = false;
}

TSgrMouse::Step TSgrMouse::feed(char32_t c, std::int64_t nowMs, TEvent& out)
{
    if (state_ == State::Idle)
        return Step::Bad;
    const int index = static_cast<int>(state_) - static_cast<int>(State::Button);
    if (c >= '0' && c <= '9') {
        // Cap the number instead of overflowing on a garbled report.
        if (field_[index] < 100000)
            field_[index] = field_[index] * 10 + static_cast<int>(c - '0');
        digits_ = true;
        return Step::More;
    }
    if (c == ';' && digits_ && state_ != State::Y) {
        state_ = state_ == State::Button ? State::X : State::Y;
        digits_ = false;
        return Step::More;
    }
    if ((c == 'M' || c == 'm') && digits_ && state_ == State::Y) {
        state_ = State::Idle;
        return finish(c == 'm', nowMs, out);
    }
    state_ = State::Idle;
    return Step::Bad;
}

TSgrMouse::Step TSgrMouse::finish(bool release, std::int64_t nowMs, TEvent& out)
{
    const int b = field_[0];
    // Wheel reports (64 and up) and the middle button have no place in a
    // two-button PC mouse; motion with no button held only comes from modes we
    // never ask for.
    if (b & 64)
        return Step::NoEvent;
    const int button = b & 3;
    const bool motion = (b & 32) != 0;
    if (button == 1 || button == 3)
        return Step::NoEvent;
    const uchar bit = button == 0 ? mbLeftButton : mbRightButton;

    TPoint p{field_[1] > 0 ? field_[1] - 1 : 0, field_[2] > 0 ? field_[2] - 1 : 0};
    ushort keys = 0;
    if (b & 4)
        keys |= kbShift;
    if (b & 8)
        keys |= kbAltShift;
    if (b & 16)
        keys |= kbCtrlShift;

    out = TEvent();
    out.mouse.controlKeyState = static_cast<uchar>(keys);
    if (motion) {
        if (buttons_ == 0 || p == where_)
            return Step::NoEvent;
        where_ = p;
        autoFromMs_ = nowMs;
        out.what = evMouseMove;
        out.mouse.eventFlags = meMouseMoved;
    } else if (release) {
        buttons_ &= static_cast<uchar>(~bit);
        where_ = p;
        out.what = evMouseUp;
    } else {
        const bool twice = lastDownMs_ >= 0 && bit == lastDownButtons_ && p == lastDownWhere_ &&
                           nowMs - lastDownMs_ <= doubleClickMs;
        buttons_ |= bit;
        where_ = p;
        out.what = evMouseDown;
        out.mouse.eventFlags = twice ? meDoubleClick : 0;
        // A third quick press starts a new pair rather than a second double click.
        lastDownMs_ = twice ? -1 : nowMs;
        lastDownButtons_ = bit;
        lastDownWhere_ = p;
        autoFromMs_ = nowMs;
        autoDelayMs_ = repeatDelayMs;
    }
    out.mouse.where = where_;
    out.mouse.buttons = buttons_;
    return Step::Event;
}

bool TSgrMouse::autoRepeat(std::int64_t nowMs, TEvent& out)
{
    if (buttons_ == 0 || nowMs - autoFromMs_ < autoDelayMs_)
        return false;
    autoFromMs_ = nowMs;
    autoDelayMs_ = autoRepeatMs;
    out = TEvent();
    out.what = evMouseAuto;
    out.mouse.where = where_;
    out.mouse.buttons = buttons_;
    return true;
}

std::int64_t TSgrMouse::nextAutoMs() const
{
    return buttons_ == 0 ? -1 : autoFromMs_ + autoDelayMs_;
}

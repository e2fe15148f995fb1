// The numeric input lines: key filters, reading and showing the value, and
// the commits on leaving the line and on button presses.
#include "views/numericinputline.h"

#include <algorithm>
#include <type_traits>
#include <cstdio>
#include <cstring>

#include "tv/tgroup.h"
#include "tv/tkeys.h"
#include "views/statusnotes.h"

namespace {

// Longest text of each type: 8 hex digits, "65535", "-32768".
constexpr int hexLongest = 8;
constexpr int unsignedLongest = 5;
constexpr int signedLongest = 6;

short typingLimit(short maxChars)
{
    return maxChars < 1 ? short(1) : maxChars;
}

int capacityFor(short maxChars, int longest)
{
    return std::max<int>(typingLimit(maxChars), longest);
}

TRect lineBounds(short x, short y, short maxLen)
{
    return TRect(x, y, x + maxLen + 2, y + 1);
}

// One number in text: blanks before it skipped, an optional minus sign when
// allowed, digits of base up to the end of the text, and within lo..hi.
bool readNumber(const char* text, int base, bool allowMinus, long long lo, long long hi, long long& out)
{
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (allowMinus && *p == '-') {
        negative = true;
        ++p;
    }
    long long limit = negative ? -lo : hi;
    long long acc = 0;
    int digits = 0;
    for (;; ++p, ++digits) {
        int d;
        char c = *p;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        acc = acc * base + d;
        if (acc > limit)
            return false;   // out of range: refused like any other non-number
    }
    if (digits == 0 || *p != '\0')
        return false;
    out = negative ? -acc : acc;
    return out >= lo && out <= hi;
}

// After the text was replaced, the cursor and the selection must lie inside it.
void fitCursor(TInputLine& line)
{
    int len = static_cast<int>(std::strlen(line.data));
    line.curPos = std::min(line.curPos, len);
    line.selStart = std::min(line.selStart, len);
    line.selEnd = std::min(line.selEnd, len);
    if (len <= line.size.x - 2)
        line.firstPos = 0;
    else
        line.firstPos = std::min(line.firstPos, line.curPos);
}

// The character filter's domain: printable ASCII. Control keys (character
// code below 0x20) and the codes 0x80..0xFF (negative as a signed byte) are
// passed on unfiltered.
bool filtered(const TEvent& event)
{
    return event.what == evKeyDown && static_cast<signed char>(event.keyDown.charScan.charCode) >= 0x20;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isMessage(const TEvent& event)
{
    return (event.what & evMessage) != 0;
}

// Overwrite mode on a text longer than the typing limit (a value from the
// coder wider than what the operator may type): TInputLine would take the
// character under the cursor away and then find no room for the new one,
// silently turning -2790 into 2790. Replace the character in place instead.
// True when the key was handled here.
bool overwriteInPlace(TInputLine& line, TEvent& event)
{
    if (event.what != evKeyDown || event.keyDown.charScan.charCode < ' ' || event.keyDown.keyCode == kbCtrlBack)
        return false;
    int len = static_cast<int>(std::strlen(line.data));
    if (!(line.state & sfSelected) || !(line.state & sfCursorIns) || line.selStart != line.selEnd ||
        len <= line.maxLen || line.curPos >= len)
        return false;
    line.data[line.curPos++] = static_cast<char>(event.keyDown.charScan.charCode);
    line.firstPos = std::max(line.firstPos, line.curPos - line.size.x + 2);
    line.drawView();
    line.clearEvent(event);
    return true;
}

// Why a key was refused, for the status line: "'o' is not a hex digit".
void refuse(const TEvent& event, const char* why)
{
    const char c = static_cast<char>(event.keyDown.charScan.charCode);
    noteRefusedKey(event, std::string("'") + c + "' " + why);
}

void notifyOwner(TView& line, ushort command)
{
    if (command != 0)
        message(line.owner, evBroadcast, command, nullptr);
}

}  // namespace

// -------------------------------------------------------------- NumericInputLine

template <class T>
NumericInputLine<T>::NumericInputLine(short x, short y, short maxLen, T aValue, ushort aCommand, short maxChars,
                                      int longest)
    : TInputLine(lineBounds(x, y, maxLen), capacityFor(maxChars, longest) + 1),
      value(aValue),
      command(aCommand),
      textCapacity(capacityFor(maxChars, longest))
{
    TInputLine::maxLen = typingLimit(maxChars);   // the typing limit; the buffer holds more
    eventMask |= evBroadcast;
}

template <class T>
void NumericInputLine<T>::setValue(T v)
{
    value = v;
    showValue();
    drawView();
}

template <class T>
void NumericInputLine<T>::commit()
{
    if (parseText()) {
        notifyOwner(*this, command);
    } else {
        showValue();
        drawView();
    }
}

template <class T>
Boolean NumericInputLine<T>::valid(ushort cmd)
{
    return cmd == cmCancel || parseText() != 0;
}

template <class T>
ushort NumericInputLine<T>::dataSize()
{
    return sizeof(value);
}

template <class T>
void NumericInputLine<T>::getData(void* rec)
{
    std::memcpy(rec, &value, sizeof(value));
}

template <class T>
void NumericInputLine<T>::setData(void* rec)
{
    std::memcpy(&value, rec, sizeof(value));
}

template <class T>
void NumericInputLine<T>::afterDecimalEvent(const TEvent& event)
{
    if (!isMessage(event))
        return;
    if (event.message.command == cmRecordHistory) {
        // A button press: broadcast only a change; a bad text stays as typed.
        T old = value;
        parseText();
        if (value != old)
            notifyOwner(*this, command);
    } else if (event.message.command == cmReleasedFocus && event.message.infoPtr == this) {
        commit();
    }
}

template <class T>
bool NumericInputLine<T>::readAnyNumber(long long& out) const
{
    return readNumber(data, numberBase(), std::is_signed_v<T>, -999999999LL, 999999999LL, out);
}

template class NumericInputLine<std::uint32_t>;
template class NumericInputLine<std::uint16_t>;
template class NumericInputLine<std::int16_t>;

// ------------------------------------------------------------------ HexInputLine

HexInputLine::HexInputLine(short x, short y, short maxLen, std::uint32_t aValue, ushort aCommand)
    : HexInputLine(x, y, maxLen, aValue, aCommand, maxLen)
{
}

HexInputLine::HexInputLine(short x, short y, short maxLen, std::uint32_t aValue, ushort aCommand, short maxChars)
    : NumericInputLine(x, y, maxLen, aValue, aCommand, maxChars, hexLongest)
{
    showValue();
}

HexInputLine::~HexInputLine() = default;

void HexInputLine::showValue()
{
    std::snprintf(data, static_cast<std::size_t>(textCapacity) + 1, "%lx", static_cast<unsigned long>(value));
    fitCursor(*this);
}

int HexInputLine::parseText()
{
    long long v;
    if (!readNumber(data, 16, false, 0, 0xFFFFFFFFLL, v))
        return 0;
    value = static_cast<std::uint32_t>(v);
    return 1;
}

void HexInputLine::handleEvent(TEvent& event)
{
    if (filtered(event) && !isHexDigit(static_cast<char>(event.keyDown.charScan.charCode))) {
        refuse(event, "is not a hex digit");
        return;   // not for this line; left for the rest of the window
    }
    if (overwriteInPlace(*this, event))
        return;
    TInputLine::handleEvent(event);
    // Every button press: commit, so the command goes out on every good parse
    // (changed or not) and a bad text is replaced by the stored value.
    if (isMessage(event) && event.message.command == cmRecordHistory)
        commit();
}

void HexInputLine::setState(ushort aState, Boolean enable)
{
    TInputLine::setState(aState, enable);
    if ((aState & sfSelected) && !enable)
        commit();
}

// ------------------------------------------------------------- UnsignedInputLine

UnsignedInputLine::UnsignedInputLine(short x, short y, short maxLen, std::uint16_t aValue, ushort aCommand)
    : UnsignedInputLine(x, y, maxLen, aValue, aCommand, maxLen)
{
}

UnsignedInputLine::UnsignedInputLine(short x, short y, short maxLen, std::uint16_t aValue, ushort aCommand,
                                     short maxChars)
    : NumericInputLine(x, y, maxLen, aValue, aCommand, maxChars, unsignedLongest)
{
    showValue();
}

UnsignedInputLine::~UnsignedInputLine() = default;

void UnsignedInputLine::showValue()
{
    std::snprintf(data, static_cast<std::size_t>(textCapacity) + 1, "%u", static_cast<unsigned>(value));
    fitCursor(*this);
}

int UnsignedInputLine::parseText()
{
    long long v;
    if (!readNumber(data, 10, false, 0, 65535, v))
        return 0;
    value = static_cast<std::uint16_t>(v);
    return 1;
}

void UnsignedInputLine::handleEvent(TEvent& event)
{
    if (filtered(event) && !isDigit(static_cast<char>(event.keyDown.charScan.charCode))) {
        refuse(event, "is not a digit");
        return;
    }
    if (overwriteInPlace(*this, event))
        return;
    TInputLine::handleEvent(event);
    afterDecimalEvent(event);
}

// --------------------------------------------------------------- SignedInputLine

SignedInputLine::SignedInputLine(short x, short y, short maxLen, std::int16_t aValue, ushort aCommand)
    : SignedInputLine(x, y, maxLen, aValue, aCommand, maxLen)
{
}

SignedInputLine::SignedInputLine(short x, short y, short maxLen, std::int16_t aValue, ushort aCommand,
                                 short maxChars)
    : NumericInputLine(x, y, maxLen, aValue, aCommand, maxChars, signedLongest)
{
    showValue();
}

SignedInputLine::~SignedInputLine() = default;

void SignedInputLine::showValue()
{
    std::snprintf(data, static_cast<std::size_t>(textCapacity) + 1, "%d", static_cast<int>(value));
    fitCursor(*this);
}

int SignedInputLine::parseText()
{
    if (std::strcmp(data, "-") == 0) {
        // A lone minus sign is the operator on the way to a negative number:
        // it counts as 0.
        value = 0;
        showValue();
        return 1;
    }
    long long v;
    if (!readNumber(data, 10, true, -32768, 32767, v))
        return 0;
    value = static_cast<std::int16_t>(v);
    return 1;
}

void SignedInputLine::handleEvent(TEvent& event)
{
    if (filtered(event)) {
        char c = static_cast<char>(event.keyDown.charScan.charCode);
        // A sign or a blank only where a number may start: at the start of
        // the text or after a blank.
        bool atStart = curPos == 0 || data[curPos - 1] == ' ';
        if (!isDigit(c) && !((c == '-' || c == ' ') && atStart)) {
            refuse(event, c == '-' || c == ' ' ? "can only come before the number" : "is not a digit");
            return;
        }
    }
    if (overwriteInPlace(*this, event))
        return;
    TInputLine::handleEvent(event);
    afterDecimalEvent(event);
}

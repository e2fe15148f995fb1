// HexInputLine, UnsignedInputLine, SignedInputLine: input lines that edit one
// number each and keep it as a number (value) beside their text.
//
// Construction: (x, y, maxLen, initial value, command[, maxChars]). The view
// spans (x, y)-(x + maxLen + 2, y + 1); the operator may type at most
// maxChars characters (maxLen when not given). The text buffer always holds
// the longest text of the line's type (8 hex digits, "65535", "-32768"), so
// a value wider than the typing limit, such as a phase of -2790 degrees in a
// four-character line, is shown whole (scrolling) and nothing overruns.
//
// Key filter, for printable ASCII characters only (control keys and codes
// 0x80..0xFF pass untouched): hex digits; decimal digits; in the signed line
// also "-" and blank, but only at the start of the text or after a blank. A
// refused character is left uncleared for the rest of the window; if nothing
// else takes it, the status line says why ("'o' is not a hex digit").
//
// Commits. Leaving the line (the hex line on losing sfSelected, the decimal
// lines on their cmReleasedFocus) reads the text; a good number is stored and
// `command` (0 = none) is broadcast to the owner, without an info pointer (the
// window reads value itself); a bad text is replaced by the value's text.
// A button press (the cmRecordHistory broadcast) does the same in the hex
// line; the decimal lines store a good number, broadcast only if the value
// changed, and leave a bad text as typed.
//
// Reading: blanks before the number are skipped; the number must reach the
// end of the text (a trailing blank fails) and lie in the type's range:
// 0..FFFFFFFF hexadecimal, 0..65535 or -32768..32767 decimal (always decimal:
// a leading zero is just a zero, 08 reads as 8). A text that does not parse
// never becomes a value: value stays, commit() puts the value's text back,
// valid() refuses every command but cmCancel (so the window cannot be closed,
// nor the program quit, with such a text). valid() stores a parsed value
// without broadcasting.
//
// getData/setData/dataSize move value only (4 bytes hex, 2 decimal); setData
// leaves the text alone until the next setValue or showValue.
//
// Owns its text buffer (through TInputLine); belongs to the group it is
// inserted into.
#pragma once
#include <cstdint>

#include "tv/tinputline.h"

// What the three lines share: the value beside the text, its record, the
// commit and the validity check. T is the value's type.
template <class T>
class NumericInputLine : public TInputLine {
public:
    Boolean valid(ushort cmd) override;
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;

    void setValue(T v);
    virtual void showValue() = 0;
    virtual int parseText() = 0;   // 1: text read into value; 0: not a number, value unchanged
    void commit();
    // The text as a number of the line's base, however large (up to nine
    // digits): for saying what is wrong with a value out of the type's range.
    bool readAnyNumber(long long& out) const;
    virtual int numberBase() const { return 10; }

    T value;
    ushort command;

protected:
    // longest: characters of the type's longest text.
    NumericInputLine(short x, short y, short maxLen, T aValue, ushort aCommand, short maxChars, int longest);
    // The decimal lines' reaction to the messages that TInputLine passed on.
    void afterDecimalEvent(const TEvent& event);

    int textCapacity;   // characters the text buffer holds (without the NUL)
};

class HexInputLine : public NumericInputLine<std::uint32_t> {
public:
    HexInputLine(short x, short y, short maxLen, std::uint32_t aValue, ushort aCommand);
    HexInputLine(short x, short y, short maxLen, std::uint32_t aValue, ushort aCommand, short maxChars);
    ~HexInputLine() override;

    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;
    void showValue() override;
    int parseText() override;
    int numberBase() const override { return 16; }
};

class UnsignedInputLine : public NumericInputLine<std::uint16_t> {
public:
    UnsignedInputLine(short x, short y, short maxLen, std::uint16_t aValue, ushort aCommand);
    UnsignedInputLine(short x, short y, short maxLen, std::uint16_t aValue, ushort aCommand, short maxChars);
    ~UnsignedInputLine() override;

    void handleEvent(TEvent& event) override;
    void showValue() override;
    int parseText() override;
};

class SignedInputLine : public NumericInputLine<std::int16_t> {
public:
    SignedInputLine(short x, short y, short maxLen, std::int16_t aValue, ushort aCommand);
    SignedInputLine(short x, short y, short maxLen, std::int16_t aValue, ushort aCommand, short maxChars);
    ~SignedInputLine() override;

    void handleEvent(TEvent& event) override;
    void showValue() override;
    int parseText() override;
};

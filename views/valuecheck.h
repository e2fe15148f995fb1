// Values checked before they go out. A value that the coder or RDS cannot
// carry is refused: the status line says what and why ("Amplitude 40952:
// at most 4095"), the line keeps its text, selected, and takes the focus,
// so that what the operator types next replaces it; the caller sends
// nothing. A text that is no number at all is refused the same way
// ("Amplitude '4a': not a number").
#pragma once
#include <string>

#include "views/statusnotes.h"

// The text of a line as the operator sees it: without the blanks around it.
std::string shownText(const char* data);
// n as the line shows numbers: in decimal, or in upper-case hexadecimal.
std::string numberText(long long n, int base);

// True when the numeric line (views/numericinputline.h) holds a number
// within lo..hi, which is then its value.
template <class Line>
bool checkRange(Line& line, const char* name, long long lo, long long hi)
{
    long long n = 0;
    const bool number = line.readAnyNumber(n);
    if (number && n >= lo && n <= hi && line.parseText() != 0)
        return true;
    std::string text = std::string(name) + " ";
    if (!number)
        text += "'" + shownText(line.data) + "': not a number";
    else if (n > hi)
        text += numberText(n, line.numberBase()) + ": at most " + numberText(hi, line.numberBase());
    else
        text += numberText(n, line.numberBase()) + ": at least " + numberText(lo, line.numberBase());
    statusMessage(text);
    line.focus();
    line.selectAll(True);
    return false;
}

/*
 * Edits a PI code and renews its status line hint when an event has altered the text.
 */
#include "views/piinputline.h"

#include <cstdio>

PiInputLine::PiInputLine(short x, short y) : HexInputLine(x, y, 5, 0, 0, 4) {}

void PiInputLine::handleEvent(TEvent& event)
{
    // A copy, since the base handler edits data in place.
    const std::string before = data;
    HexInputLine::handleEvent(event);
    if (before != data)
        hintChanged();
}

std::string PiInputLine::liveHint()
{
    long long n = 0;
    if (!readAnyNumber(n) || n > 0xFFFF)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "Goes out as PI %04llX", n);
    return text;
}

#include "rdsctl/ltdinputline.h"

#include <cstdio>

#include "link/codervalues.h"
#include "views/textoutview.h"

LtdInputLine::LtdInputLine(short x, short y) : SignedInputLine(x, y, 4, 0, 0, 3) {}

void LtdInputLine::handleEvent(TEvent& event)
{
    const std::string before = data;
    SignedInputLine::handleEvent(event);
    if (before != data) {
        showMeaning();
        hintChanged();
    }
}

void LtdInputLine::setState(ushort aState, Boolean enable)
{
    SignedInputLine::setState(aState, enable);
    // A commit on leaving may have put the value's text back.
    if ((aState & sfFocused) != 0)
        showMeaning();
}

std::string LtdInputLine::liveHint()
{
    long long n = 0;
    if (!readAnyNumber(n))
        return "";
    const std::string utc = codervalue::utcOffsetText(n);
    if (utc.empty())
        return "In half hours: -24 (UTC-12:00) to 28 (UTC+14:00)";
    return std::to_string(n) + " half hours: " + utc + " goes out";
}

void LtdInputLine::showMeaning()
{
    if (meaning == nullptr)
        return;
    long long n = 0;
    if (readAnyNumber(n)) {
        const std::string utc = codervalue::utcOffsetText(n);
        *meaning << (utc.empty() ? "out of range" : "= " + utc);
    }
    meaning->update();
}

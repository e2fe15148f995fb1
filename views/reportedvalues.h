// Showing a value the coder reported in a control that the operator also
// types in. The coder repeats its reports (a full report after every lost
// cycle, the status every second), so a report that changes nothing leaves
// the control alone: it is not redrawn, and the cursor and the selection stay
// where the operator left them. A report that does change the text replaces
// whatever the operator was typing.
#pragma once
#include <string>

#include "tv/tinputline.h"

// The line takes text (setData: at most maxLen characters, all of them
// selected) unless it holds exactly that text already. True when it took it.
bool showReportedText(TInputLine& line, const char* text);

// A numeric line (views/numericinputline.h) takes value as setValue() does,
// but is redrawn only when its text changed.
template <class Line, class T>
void showReportedValue(Line& line, T value)
{
    const std::string before = line.data;
    line.value = value;
    line.showValue();
    if (before != line.data)
        line.drawView();
}

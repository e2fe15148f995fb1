// PiInputLine: the input of a PI code, four hexadecimal digits, which says
// on the status line what goes out: a code typed with fewer digits goes out
// with leading zeros ("Goes out as PI 0C21"). The hint follows every change
// of the text while the line has the focus.
#pragma once
#include <string>

#include "views/numericinputline.h"
#include "views/statusnotes.h"

class PiInputLine : public HexInputLine, public LiveHint {
public:
    // The view spans (x, y)-(x + 7, y + 1).
    PiInputLine(short x, short y);
    void handleEvent(TEvent& event) override;
    std::string liveHint() override;
};

// PiInputLine and LtdInputLine: the RDS settings window's PI and local time
// difference inputs, which say what their text will put on the air.
//
// A PI code typed with fewer than four digits goes out with leading zeros,
// and the local time difference counts half hours: while the line has the
// focus, the status line says what goes out ("Goes out as PI 0C21",
// "2 half hours: UTC+1:00"), and the LTD line keeps a view beside it (not
// owned; may be null) showing the meaning ("= UTC+1:00"). Both follow every
// change of the text.
#pragma once
#include <string>

#include "views/numericinputline.h"
#include "views/statusnotes.h"

class TextOutView;

class PiInputLine : public HexInputLine, public LiveHint {
public:
    PiInputLine(short x, short y);
    void handleEvent(TEvent& event) override;
    std::string liveHint() override;
};

class LtdInputLine : public SignedInputLine, public LiveHint {
public:
    static constexpr int minHalfHours = -24;   // UTC-12:00
    static constexpr int maxHalfHours = 28;    // UTC+14:00

    LtdInputLine(short x, short y);
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;
    std::string liveHint() override;
    // Shows the meaning of the text in `meaning` now.
    void showMeaning();

    TextOutView* meaning = nullptr;
};

// "UTC+1:00" for 2 half hours, "UTC-12:00" for -24; "" outside the range.
std::string utcOffsetText(long long halfHours);

// LtdInputLine: the RDS settings window's local time difference input. The
// difference counts half hours, which the number alone does not say: while
// the line has the focus the status line says what goes out ("2 half hours:
// UTC+1:00 goes out"), and a view beside the line (not owned; may be null)
// shows the meaning ("= UTC+1:00"). Both follow every change of the text.
#pragma once
#include <string>

#include "views/numericinputline.h"
#include "views/statusnotes.h"

class TextOutView;

class LtdInputLine : public SignedInputLine, public LiveHint {
public:
    LtdInputLine(short x, short y);
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;
    std::string liveHint() override;
    // Shows the meaning of the text in `meaning` now.
    void showMeaning();

    TextOutView* meaning = nullptr;
};

// PtyButtons: the RDS status window's programme type buttons, which put a
// programme type on the air only when the operator means it.
//
// The arrow keys walk the mark through the list as on any radio buttons,
// but a type passed on the way is not a choice: the type under the mark is
// chosen once the mark has rested on it for settleTicks (about a second),
// or at once with Space or Enter, or when the buttons lose the focus. A
// click on an item chooses it at once. Alarm (PTY 31), which receivers act
// on at once, is chosen only by Space, Enter or a click: a walk that stops
// on it chooses nothing, and leaving the buttons then puts the mark back
// where the walk began.
//
// The window asks chosen() at every message it gets (the link's cmCommState
// comes every poll cycle) and sends what is chosen; sent() ends the walk.
// While a walk is under way the mark differs from what the coder has, so the
// window shows the coder's reports in the read-out alone.
//
// The live hint says what will happen to the type under the mark.
#pragma once
#include <cstdint>

#include "tv/tradiobuttons.h"
#include "views/statusnotes.h"

class PtyButtons : public TRadioButtons, public LiveHint {
public:
    static constexpr std::int32_t settleTicks = 18;  // about a second of the BIOS clock

    PtyButtons(const TRect& bounds, TSItem* aStrings, int anAlarmItem);

    void handleEvent(TEvent& event) override;
    void movedTo(int item) override;
    void press(int item) override;
    void setState(ushort aState, Boolean enable) override;
    // The buttons' own help context for every item (a cluster's would add the
    // item number).
    ushort getHelpCtx() override;
    std::string liveHint() override;

    // Whether the item marked now is the operator's choice at tick now: not
    // during a walk that has not rested long enough, never Alarm by a walk.
    bool chosen(std::int32_t now) const;
    // The choice went out (or was the coder's already): the walk is over.
    void sent();

    bool walking() const { return walking_; }

private:
    int alarmItem_;
    bool walking_ = false;
    std::int32_t movedAt_ = 0;   // tick of the last arrow key
    ushort walkFrom_ = 0;        // the mark before the walk began
};

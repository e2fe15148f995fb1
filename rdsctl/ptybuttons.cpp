#include "rdsctl/ptybuttons.h"

#include "pc/pc.h"
#include "tv/tkeys.h"

PtyButtons::PtyButtons(const TRect& bounds, TSItem* aStrings, int anAlarmItem)
    : TRadioButtons(bounds, aStrings), alarmItem_(anAlarmItem)
{
}

void PtyButtons::handleEvent(TEvent& event)
{
    // Enter on the buttons chooses, as Space does (the window has no default
    // button for it to press).
    if (event.what == evKeyDown && event.keyDown.keyCode == kbEnter && (state & sfFocused) && buttonState(sel)) {
        press(sel);
        drawView();
        clearEvent(event);
        return;
    }
    TRadioButtons::handleEvent(event);
}

void PtyButtons::movedTo(int item)
{
    if (!walking_)
        walkFrom_ = value;
    TRadioButtons::movedTo(item);
    walking_ = true;
    movedAt_ = pc::ticks();
    hintChanged();
}

void PtyButtons::press(int item)
{
    TRadioButtons::press(item);
    if (walking_) {
        walking_ = false;
        hintChanged();
    }
}

void PtyButtons::setState(ushort aState, Boolean enable)
{
    TRadioButtons::setState(aState, enable);
    if ((aState & sfFocused) == 0 || enable || !walking_)
        return;
    // Leaving the buttons settles the walk; a walk that stopped on Alarm
    // chose nothing, and the mark goes back to where it began.
    walking_ = false;
    if (value == alarmItem_) {
        value = walkFrom_;
        if (value < count())
            sel = value;
        drawView();
    }
}

ushort PtyButtons::getHelpCtx()
{
    return helpCtx;
}

std::string PtyButtons::liveHint()
{
    if (!walking_)
        return "";
    if (value == alarmItem_)
        return "Alarm goes out only with Space or Enter";
    return strings[value < count() ? value : 0] + " goes out when the mark rests here a second, or now with Space";
}

bool PtyButtons::chosen(std::int32_t now) const
{
    if (!walking_)
        return true;
    return value != alarmItem_ && now - movedAt_ >= settleTicks;
}

void PtyButtons::sent()
{
    if (walking_) {
        walking_ = false;
        hintChanged();
    }
}

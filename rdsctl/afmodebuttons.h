// AfModeButtons: the radio buttons "Code", "Hz", "Dec", "Hex" that switch the
// display mode of every AF list in the same dialog. Each press or move
// broadcasts the item's mode command (cmShowCode, cmShowHz, cmShowDec,
// cmShowHex) to the owner, with this view as info. "Code" is marked at start,
// the lists' start mode. No data record (dataSize 0).
#pragma once
#include "tv/tradiobuttons.h"

class AfModeButtons : public TRadioButtons {
public:
    explicit AfModeButtons(const TRect& bounds);

    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void press(int item) override;
    void movedTo(int item) override;

    // The mode command of item 0..3.
    static ushort modeOf(int item);

private:
    void announce(int item);
};

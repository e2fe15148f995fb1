// TRadioButtons: a cluster of which one item " (*) " is on: value is that
// item's number. press and movedTo both set value = item, so arrowing through
// the buttons changes the value as it goes; press and setData also move sel to
// the marked item (check boxes keep theirs).
#pragma once
#include "tv/tcluster.h"

class TRadioButtons : public TCluster {
public:
    TRadioButtons(const TRect& bounds, TSItem* aStrings) : TCluster(bounds, aStrings) {}

    void draw() override;
    Boolean mark(int item) override;
    void movedTo(int item) override;
    void press(int item) override;
    void setData(void* rec) override;
};

// TCheckBoxes: a cluster of independent boxes " [X] ": bit i of value is item
// i's mark, press(i) toggles it (items 0..15; further items never mark).
#pragma once
#include "tv/tcluster.h"

class TCheckBoxes : public TCluster {
public:
    TCheckBoxes(const TRect& bounds, TSItem* aStrings) : TCluster(bounds, aStrings) {}

    void draw() override;
    Boolean mark(int item) override;
    void press(int item) override;
};

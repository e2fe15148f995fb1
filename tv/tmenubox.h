// TMenuBox: a framed drop-down box listing a submenu's items, key texts
// right-aligned, submenus marked with a right-pointing triangle. It sizes
// itself to its items inside the bounds it is given (usually from below the
// title to the owner's lower right corner) and is drawn without a shadow.
//
// Does not own its menu: that belongs to the submenu item it drops from.
#pragma once
#include "tv/tmenuview.h"

class TMenuBox : public TMenuView {
public:
    TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    void draw() override;
    TRect getItemRect(TMenuItem* item) override;
};

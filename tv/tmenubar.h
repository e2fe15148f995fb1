// TMenuBar: the menu titles on the screen's top line. It is a pre-process
// view of the application, so item shortcuts and Alt + a title's hot letter
// work whatever window is active (not while a modal dialog runs).
//
// Owns the menu tree it is given and deletes it with itself.
#pragma once
#include "tv/tmenuitem.h"
#include "tv/tmenuview.h"

class TMenuBar : public TMenuView {
public:
    TMenuBar(const TRect& bounds, TMenu* aMenu);
    TMenuBar(const TRect& bounds, TSubMenu& aMenu);
    TMenuBar(const TRect& bounds, TMenuItem& aMenu);
    ~TMenuBar() override;

    void draw() override;
    TRect getItemRect(TMenuItem* item) override;
};

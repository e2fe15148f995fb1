/*
 * Draws a row of menu titles and tells where each one lies, for a menu tree that it deletes with
 * itself. draw and getItemRect both walk the item chain from column 1 and must advance by the same
 * amount.
 */
#include "tv/tmenubar.h"

#include <algorithm>

#include "tv/tdrawbuffer.h"

TMenuBar::TMenuBar(const TRect& bounds, TMenu* aMenu) : TMenuView(bounds)
{
    menu = aMenu;
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

// The wrapping TMenu will delete the items, so they must come from new.
TMenuBar::TMenuBar(const TRect& bounds, TSubMenu& aMenu) : TMenuBar(bounds, new TMenu(aMenu)) {}

TMenuBar::TMenuBar(const TRect& bounds, TMenuItem& aMenu) : TMenuBar(bounds, new TMenu(aMenu)) {}

TMenuBar::~TMenuBar()
{
    delete menu;
}

void TMenuBar::draw()
{
    TDrawBuffer b;
    int width = std::min(size.x, maxViewWidth);
    b.moveChar(0, ' ', static_cast<uchar>(getColor(0x0301)), width);
    if (menu != nullptr) {
        // Titles from column 1, each as " title "; one that would not fit whole is left out.
        int x = 1;
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
            if (p->name == nullptr)
                continue;
            int l = cstrlen(p->name);
            // The title's last letter sits at x + l and must be in view; the blank after it may
            // fall outside.
            if (x + l < width) {
                ushort color = itemColor(p, p == current);
                b.moveChar(x, ' ', static_cast<uchar>(color), 1);
                b.moveCStr(x + 1, p->name, color);
                b.moveChar(x + l + 1, ' ', static_cast<uchar>(color), 1);
            }
            // Two title lengths of 4 start at columns 1 and 7. x advances past a left-out title
            // too, in step with getItemRect.
            x += l + 2;
        }
    }
    writeLine(0, 0, static_cast<short>(width), 1, b);
}

TRect TMenuBar::getItemRect(TMenuItem* item)
{
    TRect r(1, 0, 1, 1);
    if (menu == nullptr)
        return TRect(0, 0, 0, 0);
    for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
        r.a.x = r.b.x;
        if (p->name != nullptr)
            r.b.x += cstrlen(p->name) + 2;
        if (p == item)
            return r;
    }
    return TRect(0, 0, 0, 0);
}

/*
 * Sizes a framed box to its menu items, draws one row for each and maps an item back to its row.
 * boxRect fixes the size before the base class is built, so its width sums must agree with the
 * columns that draw uses. Separators take up a row in all three places.
 */
#include "tv/tmenubox.h"

#include <algorithm>
#include <cstring>

#include "tv/tdrawbuffer.h"

namespace {

// The box's size from its items: " │ name  key │ " and the frame rows; placed
// at bounds.a where it fits, else pushed left and up against bounds.b.
TRect boxRect(const TRect& bounds, const TMenu* aMenu)
{
    int w = 10;
    int h = 2;
    if (aMenu != nullptr) {
        for (const TMenuItem* p = aMenu->items; p != nullptr; p = p->next) {
            if (p->name != nullptr) {
                // The 6 covers a blank, the frame and a blank on either side. "Open" with key text
                // "F3" needs 4 + 6 + 2 + 2 = 14, which leaves two blanks between the texts.
                int l = cstrlen(p->name) + 6;
                if (p->command == 0)
                    l += 3;
                else if (p->param != nullptr)
                    l += cstrlen(p->param) + 2;
                w = std::max(l, w);
            }
            ++h;
        }
    }
    TRect r(bounds);
    // With bounds from 70 to 80 and w 14, the box moves left to start at 66. Nothing limits how
    // far left it may go.
    if (r.a.x + w < r.b.x)
        r.b.x = r.a.x + w;
    else
        r.a.x = r.b.x - w;
    if (r.a.y + h < r.b.y)
        r.b.y = r.a.y + h;
    else
        r.a.y = r.b.y - h;
    return r;
}

// One row of the frame: left corner, fill, right corner, one blank either side.
void frameLine(TDrawBuffer& b, int width, char left, char fill, char right, uchar frameColor, uchar fillColor)
{
    // The fill has its own colour so that a highlighted item colours only the space between the
    // borders.
    b.moveChar(0, ' ', frameColor, 1);
    b.moveChar(1, left, frameColor, 1);
    b.moveChar(2, fill, fillColor, width - 4);
    b.moveChar(width - 2, right, frameColor, 1);
    b.moveChar(width - 1, ' ', frameColor, 1);
}

}  // namespace

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TMenuView(boxRect(bounds, aMenu), aMenu, aParentMenu)
{
    // No sfShadow: the box is drawn without one.
}

void TMenuBox::draw()
{
    TDrawBuffer b;
    int width = std::min(size.x, maxViewWidth);
    // frameLine fills width - 4 cells, a count that must not be negative.
    if (width < 4)
        return;
    uchar cFrame = static_cast<uchar>(getColor(0x0301));
    short y = 0;

    frameLine(b, width, '\xDA', '\xC4', '\xBF', cFrame, cFrame);
    writeBuf(0, y++, static_cast<short>(width), 1, b);
    if (menu != nullptr) {
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
            if (p->name == nullptr) {
                frameLine(b, width, '\xC3', '\xC4', '\xB4', cFrame, cFrame);
            } else {
                ushort color = itemColor(p, p == current);
                frameLine(b, width, '\xB3', ' ', '\xB3', cFrame, static_cast<uchar>(color));
                b.moveCStr(3, p->name, color);
                if (p->command == 0) {
                    b.putChar(width - 4, 0x10);   // ► : opens a further box
                } else if (p->param != nullptr) {
                    // The key text ends two cells before the right border's outer blank; it is
                    // dropped if it would start left of the name's column.
                    int x = width - 3 - static_cast<int>(std::strlen(p->param));
                    if (x > 2)
                        b.moveStr(x, p->param, static_cast<uchar>(color));
                }
            }
            writeBuf(0, y++, static_cast<short>(width), 1, b);
        }
    }
    frameLine(b, width, '\xC0', '\xC4', '\xD9', cFrame, cFrame);
    writeBuf(0, y, static_cast<short>(width), 1, b);
}

TRect TMenuBox::getItemRect(TMenuItem* item)
{
    // Row 0 is the top frame, so the first item is at y 1.
    int y = 1;
    if (menu != nullptr)
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next, ++y)
            if (p == item)
                return TRect(2, y, size.x - 2, y + 1);
    return TRect(0, 0, 0, 0);
}

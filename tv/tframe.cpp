// TFrame: the border of a window. Lines are drawn from a grid of joins (up,
// down, left, right) so that the lines around ofFramed subviews meet the
// border with proper tees; a subview of height -1 becomes a plain horizontal
// line across the window.
#include "tv/tframe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tv/twindow.h"

namespace {

enum : uchar { jUp = 1, jDown = 2, jLeft = 4, jRight = 8 };

// Single-line box characters by join mask.
const uchar singleChars[16] = {
    ' ',  0xB3, 0xB3, 0xB3,  // -, U, D, UD
    0xC4, 0xD9, 0xBF, 0xB4,  // L, UL, DL, UDL
    0xC4, 0xC0, 0xDA, 0xC3,  // R, UR, DR, UDR
    0xC4, 0xC1, 0xC2, 0xC5,  // LR, ULR, DLR, UDLR
};

TWindow* windowOf(const TFrame* f)
{
    return dynamic_cast<TWindow*>(f->owner);
}

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds)
{
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast | evMouseUp;
}

void TFrame::draw()
{
    if (size.x <= 0 || size.y <= 0)
        return;
    ushort cFrame, cTitle;
    bool dbl;
    if (state & sfDragging) {
        cFrame = 0x0505; cTitle = 0x0005; dbl = false;
    } else if (!(state & sfActive)) {
        cFrame = 0x0101; cTitle = 0x0002; dbl = false;
    } else {
        cFrame = 0x0503; cTitle = 0x0004; dbl = true;
    }
    cFrame = getColor(cFrame);
    cTitle = getColor(cTitle);
    const int w = size.x, h = size.y;

    // Joins: the border, then a box around every ofFramed subview.
    std::vector<uchar> joins(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto at = [&](int x, int y) -> uchar* {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return nullptr;
        return &joins[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    };
    auto hline = [&](int x0, int x1, int y) {
        for (int x = x0; x <= x1; ++x)
            if (uchar* j = at(x, y))
                *j |= static_cast<uchar>((x > x0 ? jLeft : 0) | (x < x1 ? jRight : 0));
    };
    auto vline = [&](int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            if (uchar* j = at(x, y))
                *j |= static_cast<uchar>((y > y0 ? jUp : 0) | (y < y1 ? jDown : 0));
    };
    auto box = [&](int x0, int y0, int x1, int y1) {
        hline(x0, x1, y0);
        hline(x0, x1, y1);
        vline(x0, y0, y1);
        vline(x1, y0, y1);
    };
    box(0, 0, w - 1, h - 1);
    if (owner != nullptr && owner->last != nullptr) {
        TView* p = owner->last;
        do {
            p = p->next;
            if (p != this && (p->options & ofFramed) && (p->state & sfVisible)) {
                TRect r = p->getBounds();
                box(r.a.x - 1, r.a.y - 1, r.b.x, r.b.y);
            }
        } while (p != owner->last);
    }

    auto charAt = [&](int x, int y) -> uchar {
        uchar m = *at(x, y);
        if (!dbl)
            return singleChars[m & 15];
        bool left = x == 0, right = x == w - 1, top = y == 0, bottom = y == h - 1;
        if ((left || right) && (top || bottom)) {
            if (top)
                return left ? 0xC9 : 0xBB;
            return left ? 0xC8 : 0xBC;
        }
        if (left)
            return (m & jRight) ? 0xC7 : 0xBA;
        if (right)
            return (m & jLeft) ? 0xB6 : 0xBA;
        if (top)
            return (m & jDown) ? 0xD1 : 0xCD;
        if (bottom)
            return (m & jUp) ? 0xCF : 0xCD;
        return singleChars[m & 15];
    };

    TWindow* win = windowOf(this);
    TDrawBuffer b;
    for (int y = 0; y < h; ++y) {
        b.moveChar(0, ' ', static_cast<uchar>(cFrame & 0xFF), w);
        for (int x = 0; x < w && x < maxViewWidth; ++x)
            b.putChar(x, charAt(x, y));
        if (y == 0 && win != nullptr) {
            int room = w - 10;
            const char* title = win->getTitle(static_cast<short>(room > 0 ? room : 0));
            if (title != nullptr && room > 0) {
                int l = std::min(static_cast<int>(std::strlen(title)), room);
                int i = (w - l) / 2;
                b.putChar(i - 1, ' ');
                b.moveBuf(i, title, static_cast<uchar>(cTitle & 0xFF), l);
                b.putChar(i + l, ' ');
            }
            if (win->number != wnNoNumber && win->number > 0 && win->number < 10) {
                int i = (win->flags & wfZoom) ? 7 : 3;
                if (w - i > 0)
                    b.putChar(w - i, static_cast<uchar>('0' + win->number));
            }
            if (state & sfActive) {
                if ((win->flags & wfClose) && w >= 6)
                    b.moveCStr(2, "[~\xFE~]", cFrame);
                if ((win->flags & wfZoom) && w >= 10) {
                    TPoint minSize, maxSize;
                    win->sizeLimits(minSize, maxSize);
                    b.moveCStr(w - 5, win->size == maxSize ? "[~\x12~]" : "[~\x18~]", cFrame);
                }
            }
        }
        if (y == h - 1 && win != nullptr && (state & sfActive) && (win->flags & wfGrow) && w >= 2) {
            b.putAttribute(w - 2, static_cast<uchar>(cFrame >> 8));
            b.putAttribute(w - 1, static_cast<uchar>(cFrame >> 8));
        }
        writeLine(0, static_cast<short>(y), static_cast<short>(w), 1, b);
    }
}

TPalette& TFrame::getPalette() const
{
    static TPalette palette(cpFrame, sizeof(cpFrame) - 1);
    return palette;
}

void TFrame::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (event.what != evMouseDown)
        return;  // before the window is looked up: every broadcast passes here
    TWindow* win = windowOf(this);
    if (win == nullptr)
        return;
    TPoint mouse = makeLocal(event.mouse.where);
    if (mouse.y == 0) {
        if ((win->flags & wfClose) && (state & sfActive) && mouse.x >= 2 && mouse.x <= 4) {
            // Closes when the button comes up on the icon.
            while (mouseEvent(event, evMouseMove | evMouseAuto))
                ;
            mouse = makeLocal(event.mouse.where);
            if (event.what == evMouseUp && mouse.y == 0 && mouse.x >= 2 && mouse.x <= 4) {
                event.what = evCommand;
                event.message.command = cmClose;
                event.message.infoPtr = win;
                putEvent(event);
            }
            clearEvent(event);
        } else if ((win->flags & wfZoom) && (state & sfActive) &&
                   ((event.mouse.eventFlags & meDoubleClick) || (mouse.x >= size.x - 5 && mouse.x <= size.x - 3))) {
            event.what = evCommand;
            event.message.command = cmZoom;
            event.message.infoPtr = win;
            putEvent(event);
            clearEvent(event);
        } else if (win->flags & wfMove) {
            dragWindow(event, dmDragMove);
        }
    } else if ((state & sfActive) && mouse.x >= size.x - 2 && mouse.y >= size.y - 1 && (win->flags & wfGrow)) {
        dragWindow(event, dmDragGrow);
    }
}

void TFrame::dragWindow(TEvent& event, uchar mode)
{
    TWindow* win = windowOf(this);
    if (win == nullptr || win->owner == nullptr)
        return;
    TRect limits = win->owner->getExtent();
    TPoint min, max;
    win->sizeLimits(min, max);
    win->dragView(event, static_cast<uchar>(win->dragMode | mode), limits, min, max);
    clearEvent(event);
}

void TFrame::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging))
        drawView();
}

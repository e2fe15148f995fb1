// TDeskTop and TBackground.
#include "tv/tdesktop.h"

#include <algorithm>
#include <vector>

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern)
{
    growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw()
{
    TDrawBuffer b;
    b.moveChar(0, pattern, static_cast<uchar>(getColor(1)), size.x);
    writeLine(0, 0, static_cast<short>(size.x), static_cast<short>(size.y), b);
}

TPalette& TBackground::getPalette() const
{
    static TPalette palette(cpBackground, sizeof(cpBackground) - 1);
    return palette;
}

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds)
{
    growMode = gfGrowHiX | gfGrowHiY;
    background = initBackground(getExtent());
    if (background != nullptr)
        insert(background);
}

namespace {

std::vector<TView*> tileableWindows(TDeskTop* d)
{
    // Back to front, so the front window ends up on top of a cascade.
    std::vector<TView*> v;
    if (d->last == nullptr)
        return v;
    TView* p = d->last;
    do {
        if ((p->options & ofTileable) && (p->state & sfVisible))
            v.push_back(p);
        p = p->prev();
    } while (p != d->last);
    return v;
}

}  // namespace

void TDeskTop::cascade(const TRect& r)
{
    std::vector<TView*> v = tileableWindows(this);
    if (v.empty())
        return;
    int n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i) {
        TRect b(r.a.x + i, r.a.y + i, r.b.x, r.b.y);
        v[static_cast<std::size_t>(i)]->locate(b);
    }
}

void TDeskTop::tile(const TRect& r)
{
    std::vector<TView*> v = tileableWindows(this);
    if (v.empty())
        return;
    int n = static_cast<int>(v.size());
    int cols = 1;
    while (cols * cols < n)
        ++cols;
    int rows = (n + cols - 1) / cols;
    int w = r.b.x - r.a.x, h = r.b.y - r.a.y;
    for (int i = 0; i < n; ++i) {
        int c = i % cols, rw = i / cols;
        TRect b(r.a.x + w * c / cols, r.a.y + h * rw / rows, r.a.x + w * (c + 1) / cols, r.a.y + h * (rw + 1) / rows);
        v[static_cast<std::size_t>(i)]->locate(b);
    }
}

void TDeskTop::handleEvent(TEvent& event)
{
    TGroup::handleEvent(event);
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmNext:
        if (valid(cmReleasedFocus))
            selectNext(False);
        break;
    case cmPrev:
        if (valid(cmReleasedFocus) && current != nullptr)
            current->putInFrontOf(background);
        break;
    default:
        return;
    }
    clearEvent(event);
}

TBackground* TDeskTop::initBackground(TRect r)
{
    return new TBackground(r, defaultBkgrnd);
}

void TDeskTop::shutDown()
{
    background = nullptr;
    TGroup::shutDown();
}

#include "tv/tstatusline.h"

#include <algorithm>
#include <cstring>

#include "tv/tdrawbuffer.h"
#include "tv/tstrings.h"

namespace {

const char hintSeparator[] = "\xB3 ";

}  // namespace

TStatusItem::TStatusItem(const char* aText, ushort key, ushort cmd, TStatusItem* aNext)
    : next(aNext), text(newStr(aText)), keyCode(key), command(cmd)
{
}

TStatusItem::~TStatusItem()
{
    delete[] text;
}

TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2)
{
    TStatusDef* def = &s1;
    while (def->next != nullptr)
        def = def->next;
    if (def->items == nullptr) {
        def->items = &s2;
    } else {
        TStatusItem* cur = def->items;
        while (cur->next != nullptr)
            cur = cur->next;
        cur->next = &s2;
    }
    return s1;
}

TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2)
{
    TStatusDef* def = &s1;
    while (def->next != nullptr)
        def = def->next;
    def->next = &s2;
    return s1;
}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef& aDefs) : TView(bounds), defs(&aDefs)
{
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    findItems();
}

TStatusLine::~TStatusLine()
{
    while (defs != nullptr) {
        TStatusDef* d = defs;
        defs = d->next;
        while (d->items != nullptr) {
            TStatusItem* t = d->items;
            d->items = t->next;
            delete t;
        }
        delete d;
    }
}

TPalette& TStatusLine::getPalette() const
{
    static TPalette palette(cpStatusLine, sizeof(cpStatusLine) - 1);
    return palette;
}

const char* TStatusLine::hint(ushort)
{
    return "";
}

void TStatusLine::findItems()
{
    TStatusDef* p = defs;
    while (p != nullptr && (helpCtx < p->min || helpCtx > p->max))
        p = p->next;
    items = (p == nullptr) ? nullptr : p->items;
}

void TStatusLine::update()
{
    TView* p = TopView();
    ushort h = (p != nullptr) ? p->getHelpCtx() : ushort(hcNoContext);
    if (helpCtx != h) {
        helpCtx = h;
        findItems();
        drawView();
    }
}

void TStatusLine::draw()
{
    drawSelect(nullptr);
}

void TStatusLine::drawSelect(TStatusItem* selected)
{
    TDrawBuffer b;
    int width = std::min(size.x, maxViewWidth);
    ushort cNormal = getColor(0x0301);
    b.moveChar(0, ' ', static_cast<uchar>(cNormal), width);

    int i = 0;
    for (TStatusItem* t = items; t != nullptr; t = t->next) {
        if (t->text == nullptr)
            continue;
        int l = cstrlen(t->text);
        if (i + l < width) {
            ushort color;
            if (commandEnabled(t->command))
                color = getColor(t == selected ? 0x0604 : 0x0301);
            else
                color = getColor(t == selected ? 0x0505 : 0x0202);
            b.moveChar(i, ' ', static_cast<uchar>(color), 1);
            b.moveCStr(i + 1, t->text, color);
            b.moveChar(i + l + 1, ' ', static_cast<uchar>(color), 1);
        }
        i += l + 2;
    }

    if (i < width - 2) {
        const char* h = hint(helpCtx);
        if (h != nullptr && *h != '\0') {
            b.moveStr(i, hintSeparator, static_cast<uchar>(cNormal));
            i += 2;
            // Cut the hint at the right edge (moveStr stops at the NUL).
            char buf[maxViewWidth + 1];
            std::size_t room = static_cast<std::size_t>(width - i);
            std::size_t n = std::min(std::strlen(h), room);
            std::memcpy(buf, h, n);
            buf[n] = '\0';
            b.moveStr(i, buf, static_cast<uchar>(cNormal));
        }
    }
    writeLine(0, 0, static_cast<short>(width), 1, b);
}

TStatusItem* TStatusLine::itemMouseIsIn(TPoint mouse)
{
    if (mouse.y != 0)
        return nullptr;
    int i = 0;
    for (TStatusItem* t = items; t != nullptr; t = t->next) {
        if (t->text == nullptr)
            continue;
        int k = i + cstrlen(t->text) + 2;
        if (mouse.x >= i && mouse.x < k)
            return t;
        i = k;
    }
    return nullptr;
}

void TStatusLine::handleEvent(TEvent& event)
{
    TView::handleEvent(event);

    switch (event.what) {
    case evMouseDown: {
        // Track the pointer, highlighting the item under it, until the button
        // comes up; the item under the release fires. Any other event ends the
        // tracking without a choice and is kept, so a lost release cannot
        // swallow the keyboard.
        TStatusItem* t = itemMouseIsIn(makeLocal(event.mouse.where));
        drawSelect(t);
        TEvent e;
        for (;;) {
            getEvent(e);
            if (e.what == evMouseMove || e.what == evMouseAuto || e.what == evNothing) {
                if (e.what != evNothing) {
                    TStatusItem* u = itemMouseIsIn(makeLocal(e.mouse.where));
                    if (u != t)
                        drawSelect(t = u);
                }
                continue;
            }
            if (e.what == evMouseUp) {
                t = itemMouseIsIn(makeLocal(e.mouse.where));
            } else {
                t = nullptr;
                putEvent(e);
            }
            break;
        }
        if (t != nullptr && commandEnabled(t->command)) {
            TEvent c;
            c.what = evCommand;
            c.message.command = t->command;
            c.message.infoPtr = nullptr;
            putEvent(c);
        }
        clearEvent(event);
        drawView();
        break;
    }
    case evKeyDown:
        for (TStatusItem* t = items; t != nullptr; t = t->next) {
            if (event.keyDown.keyCode == t->keyCode && commandEnabled(t->command)) {
                event.what = evCommand;
                event.message.command = t->command;
                event.message.infoPtr = nullptr;
                return;
            }
        }
        break;
    case evBroadcast:
        if (event.message.command == cmCommandSetChanged)
            drawView();
        break;
    default:
        break;
    }
}

#include "tv/tcluster.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tv/tbutton.h"
#include "tv/tgroup.h"
#include "tv/tkeys.h"

TCluster::TCluster(const TRect& bounds, TSItem* aStrings) : TView(bounds)
{
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    while (aStrings != nullptr) {
        strings.push_back(aStrings->value);
        TSItem* t = aStrings;
        aStrings = aStrings->next;
        delete t;
    }
    setCursor(2, 0);
    showCursor();
}

ushort TCluster::dataSize()
{
    return sizeof(ushort);
}

int TCluster::column(int item) const
{
    const int h = rows();
    const int col = item / h;
    int x = 0;
    for (int c = 0; c < col; ++c) {
        int width = 0;
        for (int i = c * h; i < (c + 1) * h && i < count(); ++i)
            width = std::max(width, cstrlen(strings[static_cast<std::size_t>(i)].c_str()));
        x += width + 6;
    }
    return x;
}

int TCluster::row(int item) const
{
    return item % rows();
}

int TCluster::findSel(TPoint p) const
{
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y)
        return -1;
    const int h = rows();
    int i = 0;
    while (i + h < count() && p.x >= column(i + h))
        i += h;
    const int s = i + p.y;
    return s < count() ? s : -1;
}

void TCluster::drawBox(const char* icon, char marker)
{
    const ushort cNorm = getColor(0x0301);
    const ushort cSel = getColor(0x0402);
    const ushort cDis = getColor(0x0505);
    const int h = rows();
    TDrawBuffer b;
    for (int i = 0; i < size.y; ++i) {
        b.moveChar(0, ' ', static_cast<uchar>(cNorm), size.x);
        for (int cur = i; cur < count(); cur += h) {
            const int col = column(cur);
            const char* text = strings[static_cast<std::size_t>(cur)].c_str();
            if (col >= size.x || col + cstrlen(text) + 5 >= maxViewWidth)
                continue;
            ushort color = cNorm;
            if (!buttonState(cur))
                color = cDis;
            else if (cur == sel && (state & sfFocused))
                color = cSel;
            b.moveChar(col, ' ', static_cast<uchar>(color), size.x - col);
            b.moveStr(col, icon, static_cast<uchar>(color));
            if (multiMark(cur))
                b.putChar(col + 2, static_cast<uchar>(marker));
            b.moveCStr(col + 5, text, color);
        }
        writeLine(0, static_cast<short>(i), static_cast<short>(size.x), 1, b);
    }
    setCursor(column(sel) + 2, row(sel));
}

void TCluster::getData(void* rec)
{
    if (rec != nullptr)
        std::memcpy(rec, &value, sizeof value);
}

ushort TCluster::getHelpCtx()
{
    // Turbo Vision gives each item its own context, counting from the cluster's.
    if (helpCtx == hcNoContext)
        return hcNoContext;
    return static_cast<ushort>(helpCtx + sel);
}

TPalette& TCluster::getPalette() const
{
    static TPalette palette(cpCluster, sizeof(cpCluster) - 1);
    return palette;
}

void TCluster::moveSel(int s)
{
    if (s >= 0 && s < count() && s != sel && buttonState(s)) {
        sel = s;
        movedTo(sel);
        drawView();
    }
}

void TCluster::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (!(options & ofSelectable))
        return;

    if (event.what == evMouseDown) {
        TPoint mouse = makeLocal(event.mouse.where);
        int i = findSel(mouse);
        if (i != -1 && buttonState(i)) {
            sel = i;
            drawView();
            while (mouseEvent(event, evMouseMove)) {
                mouse = makeLocal(event.mouse.where);
                if (findSel(mouse) == sel)
                    showCursor();
                else
                    hideCursor();
            }
            showCursor();
            if (event.what == evMouseUp)
                mouse = makeLocal(event.mouse.where);
            if (findSel(mouse) == sel) {
                press(sel);
                drawView();
            }
        }
        clearEvent(event);
        return;
    }

    if (event.what != evKeyDown || count() == 0)
        return;

    const int h = rows();
    const Boolean focused = (state & sfFocused) != 0;
    switch (ctrlToArrow(event.keyDown.keyCode)) {
    case kbUp:
    case kbDown:
        if (focused) {
            const int step = ctrlToArrow(event.keyDown.keyCode) == kbUp ? count() - 1 : 1;
            int s = sel;
            do
                s = (s + step) % count();
            while (s != sel && !buttonState(s));
            moveSel(s);
            clearEvent(event);
        }
        return;
    case kbRight:
        if (focused) {
            int s = sel + h;
            if (s >= count()) {
                // Past the last column: the next row, in the first column.
                s = row(sel) + 1;
                if (s >= h || s >= count())
                    s = 0;
            }
            moveSel(s);
            clearEvent(event);
        }
        return;
    case kbLeft:
        if (focused) {
            int s = sel - h;
            if (s < 0) {
                // Before the first column: the row above, in the last column that has it.
                int r = row(sel) - 1;
                if (r < 0)
                    r = std::min(h, count()) - 1;
                s = r + ((count() - 1 - r) / h) * h;
            }
            moveSel(s);
            clearEvent(event);
        }
        return;
    default:
        break;
    }

    for (int i = 0; i < count(); ++i) {
        const char c = hotKey(strings[static_cast<std::size_t>(i)].c_str());
        if (c == 0)
            continue;
        const Boolean plain = (focused || (owner != nullptr && owner->phase == phPostProcess)) &&
                              std::toupper(event.keyDown.charScan.charCode) == static_cast<unsigned char>(c);
        if (event.keyDown.keyCode == getAltCode(c) || plain) {
            if (buttonState(i) && focus()) {
                sel = i;
                movedTo(sel);
                press(sel);
                drawView();
            }
            clearEvent(event);
            return;
        }
    }
    if (focused && event.keyDown.charScan.charCode == ' ') {
        if (buttonState(sel))
            press(sel);
        drawView();
        clearEvent(event);
    }
}

Boolean TCluster::mark(int)
{
    return False;
}

uchar TCluster::multiMark(int item)
{
    return mark(item) ? 1 : 0;
}

void TCluster::press(int)
{
}

void TCluster::movedTo(int)
{
}

void TCluster::setData(void* rec)
{
    if (rec == nullptr)
        return;
    std::memcpy(&value, rec, sizeof value);
    drawView();
}

void TCluster::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfFocused | sfActive))
        drawView();
}

void TCluster::setButtonState(std::uint32_t aMask, Boolean enable)
{
    if (enable)
        enableMask |= aMask;
    else
        enableMask &= ~aMask;
    // A cluster with no enabled item cannot be selected.
    Boolean any = False;
    for (int i = 0; i < count() && !any; ++i)
        any = buttonState(i);
    if (any)
        options |= ofSelectable;
    else
        options &= static_cast<ushort>(~ofSelectable);
    drawView();
}

Boolean TCluster::buttonState(int item) const
{
    if (item < 0 || item >= count())
        return False;
    if (item >= 32)
        return True;
    return (enableMask & (std::uint32_t{1} << item)) != 0;
}

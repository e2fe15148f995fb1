#include "tv/tscrollbar.h"

#include <algorithm>
#include <cstring>

#include "tv/tgroup.h"
#include "tv/tkeys.h"

namespace {

const uchar vChars[5] = {0x1E, 0x1F, 0xB1, 0xFE, 0xB2};
const uchar hChars[5] = {0x11, 0x10, 0xB1, 0xFE, 0xB2};

}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds)
{
    if (vertical()) {
        growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
        std::memcpy(chars, vChars, sizeof chars);
    } else {
        growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        std::memcpy(chars, hChars, sizeof chars);
    }
}

void TScrollBar::draw()
{
    drawPos(getPos());
}

void TScrollBar::drawPos(int pos)
{
    const int s = getSize() - 1;
    TDrawBuffer b;
    b.moveChar(0, static_cast<char>(chars[0]), static_cast<uchar>(getColor(2)), 1);
    if (maxVal == minVal) {
        b.moveChar(1, static_cast<char>(chars[4]), static_cast<uchar>(getColor(1)), s - 1);
    } else {
        b.moveChar(1, static_cast<char>(chars[2]), static_cast<uchar>(getColor(1)), s - 1);
        b.moveChar(pos, static_cast<char>(chars[3]), static_cast<uchar>(getColor(3)), 1);
    }
    b.moveChar(s, static_cast<char>(chars[1]), static_cast<uchar>(getColor(2)), 1);
    if (vertical()) {
        // One cell per row.
        for (int y = 0; y < size.y; ++y)
            writeBuf(0, static_cast<short>(y), 1, 1, &b.data[y]);
    } else {
        writeLine(0, 0, static_cast<short>(size.x), 1, b);
    }
}

int TScrollBar::getPos()
{
    const int r = maxVal - minVal;
    if (r == 0)
        return 1;
    const long num = static_cast<long>(value - minVal) * (getSize() - 3) + (r >> 1);
    return static_cast<int>(num / r) + 1;
}

int TScrollBar::getSize()
{
    const int s = vertical() ? size.y : size.x;
    return std::max(3, s);
}

TPalette& TScrollBar::getPalette() const
{
    static TPalette palette(cpScrollBar, sizeof(cpScrollBar) - 1);
    return palette;
}

int TScrollBar::getPartCode(TPoint mouse)
{
    if (mouse.x < 0 || mouse.y < 0 || mouse.x >= size.x || mouse.y >= size.y)
        return -1;
    const int mark = vertical() ? mouse.y : mouse.x;
    const int p = getPos();
    const int s = getSize() - 1;
    int part;
    if (mark == p && maxVal != minVal)
        part = sbIndicator;
    else if (mark < 1)
        part = sbLeftArrow;
    else if (mark < p)
        part = sbPageLeft;
    else if (mark < s)
        part = sbPageRight;
    else
        part = sbRightArrow;
    if (vertical() && part != sbIndicator)
        part += 4;
    return part;
}

void TScrollBar::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        message(owner, evBroadcast, cmScrollBarClicked, this);
        TPoint mouse = makeLocal(event.mouse.where);
        const int clickPart = getPartCode(mouse);
        if (clickPart == -1) {
            clearEvent(event);
            return;
        }
        if (clickPart != sbIndicator) {
            do {
                mouse = makeLocal(event.mouse.where);
                if (getPartCode(mouse) == clickPart)
                    setValue(value + scrollStep(clickPart));
            } while (mouseEvent(event, evMouseAuto));
        } else {
            const int s = getSize() - 1;
            int p = getPos();
            Boolean tracking = True;
            while (mouseEvent(event, evMouseMove)) {
                mouse = makeLocal(event.mouse.where);
                // The thumb follows while the pointer stays near the bar.
                tracking = mouse.x >= -1 && mouse.y >= -1 && mouse.x <= size.x && mouse.y <= size.y;
                if (tracking) {
                    p = std::clamp(vertical() ? mouse.y : mouse.x, 1, s - 1);
                } else {
                    p = getPos();
                }
                drawPos(p);
            }
            if (tracking && s > 2) {
                const int span = s - 2;
                const long num = static_cast<long>(p - 1) * (maxVal - minVal) + (span >> 1);
                setValue(static_cast<int>(num / span) + minVal);
            }
            drawView();
        }
        clearEvent(event);
    } else if (event.what == evKeyDown && (state & sfVisible)) {
        int clickPart = sbIndicator;
        int i = value;
        const ushort key = ctrlToArrow(event.keyDown.keyCode);
        if (!vertical()) {
            switch (key) {
            case kbLeft: clickPart = sbLeftArrow; break;
            case kbRight: clickPart = sbRightArrow; break;
            case kbCtrlLeft: clickPart = sbPageLeft; break;
            case kbCtrlRight: clickPart = sbPageRight; break;
            case kbHome: i = minVal; break;
            case kbEnd: i = maxVal; break;
            default: return;
            }
        } else {
            switch (key) {
            case kbUp: clickPart = sbUpArrow; break;
            case kbDown: clickPart = sbDownArrow; break;
            case kbPgUp: clickPart = sbPageUp; break;
            case kbPgDn: clickPart = sbPageDown; break;
            case kbCtrlPgUp: i = minVal; break;
            case kbCtrlPgDn: i = maxVal; break;
            default: return;
            }
        }
        clearEvent(event);
        if (clickPart != sbIndicator)
            i = value + scrollStep(clickPart);
        setValue(i);
    }
}

void TScrollBar::scrollDraw()
{
    message(owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::scrollStep(int part)
{
    const int step = (part & 2) ? pgStep : arStep;
    return (part & 1) ? step : -step;
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep)
{
    if (aMax < aMin)
        aMax = aMin;
    aValue = std::clamp(aValue, aMin, aMax);
    const int sValue = value;
    if (sValue != aValue || minVal != aMin || maxVal != aMax) {
        value = aValue;
        minVal = aMin;
        maxVal = aMax;
        drawView();
        if (sValue != aValue)
            scrollDraw();
    }
    pgStep = aPgStep;
    arStep = aArStep;
}

void TScrollBar::setRange(int aMin, int aMax)
{
    setParams(value, aMin, aMax, pgStep, arStep);
}

void TScrollBar::setStep(int aPgStep, int aArStep)
{
    setParams(value, minVal, maxVal, aPgStep, aArStep);
}

void TScrollBar::setValue(int aValue)
{
    setParams(aValue, minVal, maxVal, pgStep, arStep);
}

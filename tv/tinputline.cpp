#include "tv/tinputline.h"

#include <algorithm>
#include <cstring>

#include "tv/tgroup.h"
#include "tv/tkeys.h"

namespace {

const uchar leftArrow = 0x11;
const uchar rightArrow = 0x10;

Boolean isWordChar(char c)
{
    return c != ' ' && c != '\0';
}

}  // namespace

TInputLine::TInputLine(const TRect& bounds, int aMaxLen)
    : TView(bounds), data(nullptr), maxLen(std::max(aMaxLen, 1) - 1), capacity_(maxLen)
{
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
    data = new char[static_cast<std::size_t>(maxLen) + 1]();
}

TInputLine::~TInputLine()
{
    delete[] data;
}

int TInputLine::limit() const
{
    return std::clamp(maxLen, 0, capacity_);
}

int TInputLine::length() const
{
    return static_cast<int>(std::strlen(data));
}

Boolean TInputLine::canScroll(int delta)
{
    if (delta < 0)
        return firstPos > 0;
    if (delta > 0)
        return length() - firstPos + 2 > size.x;
    return False;
}

ushort TInputLine::dataSize()
{
    return static_cast<ushort>(limit() + 1);
}

void TInputLine::draw()
{
    uchar color = static_cast<uchar>(getColor((state & sfFocused) ? 2 : 1));
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    // The text between the two end columns, which carry the scroll arrows.
    const int shown = std::max(0, std::min(size.x - 2, length() - firstPos));
    if (shown > 0)
        b.moveBuf(1, data + firstPos, color, shown);
    if (canScroll(1))
        b.moveChar(size.x - 1, static_cast<char>(rightArrow), static_cast<uchar>(getColor(4)), 1);
    if (canScroll(-1))
        b.moveChar(0, static_cast<char>(leftArrow), static_cast<uchar>(getColor(4)), 1);
    if (state & sfSelected) {
        int l = std::max(0, selStart - firstPos);
        int r = std::min(size.x - 2, selEnd - firstPos);
        if (l < r)
            b.moveChar(l + 1, 0, static_cast<uchar>(getColor(3)), r - l);
    }
    writeLine(0, 0, static_cast<short>(size.x), static_cast<short>(size.y), b);
    setCursor(curPos - firstPos + 1, 0);
}

void TInputLine::getData(void* rec)
{
    // The whole record: the text, then zeros (never what editing left behind
    // the terminator).
    if (rec == nullptr)
        return;
    const std::size_t size = static_cast<std::size_t>(limit()) + 1;
    const std::size_t n = std::min(std::strlen(data), size - 1);
    std::memcpy(rec, data, n);
    std::memset(static_cast<char*>(rec) + n, 0, size - n);
}

TPalette& TInputLine::getPalette() const
{
    static TPalette palette(cpInputLine, sizeof(cpInputLine) - 1);
    return palette;
}

int TInputLine::mouseDelta(TEvent& event)
{
    TPoint mouse = makeLocal(event.mouse.where);
    if (mouse.x <= 0)
        return -1;
    if (mouse.x >= size.x - 1)
        return 1;
    return 0;
}

int TInputLine::mousePos(TEvent& event)
{
    TPoint mouse = makeLocal(event.mouse.where);
    mouse.x = std::max(mouse.x, 1);
    int pos = mouse.x + firstPos - 1;
    return std::clamp(pos, 0, length());
}

void TInputLine::deleteSelect()
{
    if (selStart < selEnd) {
        std::memmove(data + selStart, data + selEnd, static_cast<std::size_t>(length() - selEnd + 1));
        curPos = selStart;
        selEnd = selStart;
    }
}

void TInputLine::adjustSelectBlock(int anchor)
{
    if (curPos < anchor) {
        selStart = curPos;
        selEnd = anchor;
    } else {
        selStart = anchor;
        selEnd = curPos;
    }
}

void TInputLine::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (!(state & sfSelected))
        return;

    if (event.what == evMouseDown) {
        int delta = mouseDelta(event);
        if (canScroll(delta)) {
            // Held on an arrow: scroll while the button is down.
            do {
                if (canScroll(delta)) {
                    firstPos += delta;
                    drawView();
                }
            } while (mouseEvent(event, evMouseAuto));
        } else if (event.mouse.eventFlags & meDoubleClick) {
            selectAll(True);
        } else {
            int anchor = mousePos(event);
            do {
                if (event.what == evMouseAuto) {
                    delta = mouseDelta(event);
                    if (canScroll(delta))
                        firstPos += delta;
                }
                curPos = mousePos(event);
                adjustSelectBlock(anchor);
                drawView();
            } while (mouseEvent(event, evMouseMove | evMouseAuto));
        }
        clearEvent(event);
        return;
    }

    if (event.what != evKeyDown)
        return;

    const ushort key = ctrlToArrow(event.keyDown.keyCode);
    const uchar ch = event.keyDown.charScan.charCode;
    int len = length();
    Boolean keepSelection = False;
    switch (key) {
    case kbLeft:
        if (curPos > 0)
            --curPos;
        break;
    case kbRight:
        if (curPos < len)
            ++curPos;
        break;
    case kbCtrlLeft:
        while (curPos > 0 && !isWordChar(data[curPos - 1]))
            --curPos;
        while (curPos > 0 && isWordChar(data[curPos - 1]))
            --curPos;
        break;
    case kbCtrlRight:
        while (curPos < len && isWordChar(data[curPos]))
            ++curPos;
        while (curPos < len && !isWordChar(data[curPos]))
            ++curPos;
        break;
    case kbHome:
        curPos = 0;
        break;
    case kbEnd:
        curPos = len;
        break;
    case kbBack:
        if (selStart < selEnd)
            deleteSelect();
        else if (curPos > 0) {
            std::memmove(data + curPos - 1, data + curPos, static_cast<std::size_t>(len - curPos + 1));
            --curPos;
            if (firstPos > 0)
                --firstPos;
        }
        break;
    case kbDel:
        if (selStart == selEnd && curPos < len) {
            selStart = curPos;
            selEnd = curPos + 1;
        }
        deleteSelect();
        break;
    case kbIns:
        setState(sfCursorIns, !(state & sfCursorIns));
        keepSelection = True;
        break;
    default:
        if (ch >= ' ' && event.keyDown.keyCode != kbCtrlBack) {
            deleteSelect();
            len = length();
            if ((state & sfCursorIns) && curPos < len) {
                // Overwrite: the character under the cursor makes room.
                std::memmove(data + curPos, data + curPos + 1, static_cast<std::size_t>(len - curPos));
                --len;
            }
            if (len < limit()) {
                if (firstPos > curPos)
                    firstPos = curPos;
                std::memmove(data + curPos + 1, data + curPos, static_cast<std::size_t>(len - curPos + 1));
                data[curPos++] = static_cast<char>(ch);
            }
        } else if (ch == 0x19) {  // Ctrl-Y
            data[0] = '\0';
            curPos = 0;
        } else {
            return;  // not ours: leave it to the rest of the window
        }
        break;
    }
    if (!keepSelection)
        selStart = selEnd = 0;
    if (firstPos > curPos)
        firstPos = curPos;
    const int minFirst = curPos - size.x + 2;
    if (firstPos < minFirst)
        firstPos = minFirst;
    drawView();
    clearEvent(event);
}

void TInputLine::selectAll(Boolean enable)
{
    selStart = 0;
    curPos = selEnd = enable ? length() : 0;
    firstPos = std::max(0, curPos - size.x + 2);
    drawView();
}

void TInputLine::setData(void* rec)
{
    const char* s = static_cast<const char*>(rec);
    int n = 0;
    if (s != nullptr)
        while (n < limit() && s[n] != '\0')
            ++n;
    if (n > 0)
        std::memmove(data, s, static_cast<std::size_t>(n));
    data[n] = '\0';
    selectAll(True);
}

void TInputLine::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState == sfSelected || (aState == sfActive && (state & sfSelected)))
        selectAll(enable);
    else if (aState == sfFocused)
        drawView();
}

Boolean TInputLine::valid(ushort cmd)
{
    return TView::valid(cmd);
}

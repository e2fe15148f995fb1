/*
 * Shows a scrolling list in one or more columns and moves a focus through it by mouse, keys or
 * scroll bar. handleEvent turns each of these into an item number, which may lie out of range;
 * focusItemNum clamps it and focusItem stores it, updates the bar and moves topItem. draw and
 * itemAt share one cell layout, built on topItem, size.y and the column width, so a change to one
 * needs the same change in the other. Subclasses supply the texts through getText and the item
 * count through setRange.
 */
#include "tv/tlistviewer.h"

#include <algorithm>
#include <cstring>

#include "tv/tgroup.h"
#include "tv/tkeys.h"
#include "tv/tscrollbar.h"

namespace {

const char emptyText[] = "<empty>";
// Mouse auto-repeats to let pass, outside the list, before the focus moves on.
const int mouseAutosToSkip = 4;

}  // namespace

// numCols divides size.x here and in draw, so a request for 0 columns becomes 1.
TListViewer::TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds),
      hScrollBar(aHScrollBar),
      vScrollBar(aVScrollBar),
      numCols(static_cast<short>(std::max<ushort>(aNumCols, 1)))
{
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast;
    if (vScrollBar != nullptr) {
        int pgStep, arStep;
        // A single column pages by one row less than its height, so one item stays in sight. With
        // size.y 10, one column gives page 9 and arrow 1; three columns give page 30 and arrow 10.
        if (numCols == 1) {
            pgStep = size.y - 1;
            arStep = 1;
        } else {
            pgStep = size.y * numCols;
            arStep = size.y;
        }
        vScrollBar->setStep(pgStep, arStep);
    }
    if (hScrollBar != nullptr)
        hScrollBar->setStep(size.x / numCols, 1);
}

void TListViewer::changeBounds(const TRect& bounds)
{
    TView::changeBounds(bounds);
    if (hScrollBar != nullptr)
        hScrollBar->setStep(size.x / numCols, hScrollBar->arStep);
    if (vScrollBar != nullptr)
        vScrollBar->setStep(size.y, vScrollBar->arStep);
}

void TListViewer::draw()
{
    const Boolean active = (state & (sfSelected | sfActive)) == (sfSelected | sfActive);
    const uchar normalColor = static_cast<uchar>(getColor(active ? 1 : 2));
    const uchar focusedColor = static_cast<uchar>(getColor(3));
    const uchar selectedColor = static_cast<uchar>(getColor(4));
    const uchar dividerColor = static_cast<uchar>(getColor(5));
    const int indent = hScrollBar != nullptr ? std::max(0, hScrollBar->value) : 0;
    // The extra 1 pushes the last column's divider out of view. With size.x 21 and two columns the
    // width is 11: the dividers fall at 10 and 21, and writeLine stops after column 20.
    const int colWidth = size.x / numCols + 1;
    TDrawBuffer b;
    for (int i = 0; i < size.y; ++i) {
        for (int j = 0; j < numCols; ++j) {
            const int item = j * size.y + i + topItem;
            const int curCol = j * colWidth;
            uchar color;
            // In an inactive list the focused item falls through to isSelected, which by default
            // picks it out in the selected colour.
            if (active && focused == item && range > 0) {
                color = focusedColor;
                setCursor(curCol + 1, i);
            } else if (item < range && isSelected(static_cast<short>(item))) {
                color = selectedColor;
            } else {
                color = normalColor;
            }
            b.moveChar(curCol, ' ', color, colWidth);
            if (item < range) {
                char text[maxViewWidth + 1];
                // The scrolled-off part has to be fetched too, hence the indent. The cap keeps
                // text[want] inside the buffer, and that NUL ends the text even if an override
                // fills all the characters asked for.
                const int want = std::min(colWidth + indent, maxViewWidth);
                text[0] = '\0';
                getText(text, static_cast<short>(item), static_cast<short>(want));
                text[want] = '\0';
                const int len = static_cast<int>(std::strlen(text));
                if (indent < len) {
                    const int n = std::min(len - indent, colWidth);
                    b.moveBuf(curCol + 1, text + indent, color, n);
                }
            } else if (i == 0 && j == 0 && range == 0) {
                b.moveStr(curCol + 1, emptyText, static_cast<uchar>(getColor(1)));
            }
            // The divider comes after the text because a long text runs over its cell. The one
            // character beyond the divider is wiped by the next column's fill, or lies outside the
            // view.
            b.moveChar(curCol + colWidth - 1, static_cast<char>(0xB3), dividerColor, 1);
        }
        writeLine(0, static_cast<short>(i), static_cast<short>(size.x), 1, b);
    }
}

void TListViewer::focusItem(short item)
{
    // focused is stored before the bar is set, because the bar's change broadcast comes back here
    // through focusItemNum. topItem may settle only after the draw below, so handleEvent calls
    // drawView again after each focusItemNum.
    focused = item;
    if (vScrollBar != nullptr)
        vScrollBar->setValue(item);
    else
        drawView();
    // One column scrolls just far enough: with size.y 10 and topItem 0, item 10 gives topItem 1.
    // Several columns scroll by whole columns: with three of them, item 34 gives 34 - 4 - 20 = 10,
    // which puts items 30 to 39 in the last column.
    if (item < topItem) {
        topItem = numCols == 1 ? item : static_cast<short>(item - item % size.y);
    } else if (item >= topItem + size.y * numCols) {
        if (numCols == 1)
            topItem = static_cast<short>(item - size.y + 1);
        else
            topItem = static_cast<short>(item - item % size.y - size.y * (numCols - 1));
    }
    if (topItem < 0)
        topItem = 0;
}

void TListViewer::focusItemNum(short item)
{
    // Callers rely on this clamp and pass plain sums. With range 5, a page down from item 3 by 10
    // asks for 13 and gets 4. An empty list ignores the request.
    if (item < 0)
        item = 0;
    else if (item >= range && range > 0)
        item = static_cast<short>(range - 1);
    if (range != 0)
        focusItem(item);
}

TPalette& TListViewer::getPalette() const
{
    static TPalette palette(cpListViewer, sizeof(cpListViewer) - 1);
    return palette;
}

void TListViewer::getText(char* dest, short, short)
{
    if (dest != nullptr)
        *dest = '\0';
}

Boolean TListViewer::isSelected(short item)
{
    return item == focused;
}

short TListViewer::itemAt(TPoint mouse) const
{
    // Inverse of the layout in draw. With size.x 21, two columns, size.y 5 and topItem 10, a click
    // at (12, 3) gives 3 + 5 * 1 + 10 = 18. The result may lie past the last item.
    const int colWidth = size.x / numCols + 1;
    return static_cast<short>(mouse.y + size.y * (mouse.x / colWidth) + topItem);
}

void TListViewer::handleEvent(TEvent& event)
{
    TView::handleEvent(event);

    if (event.what == evMouseDown) {
        // Read now, because mouseEvent overwrites event during the drag.
        const Boolean doubleClick = (event.mouse.eventFlags & meDoubleClick) != 0;
        short oldItem = focused;
        short newItem = mouseInView(event.mouse.where) ? itemAt(makeLocal(event.mouse.where)) : oldItem;
        int count = 0;
        do {
            if (newItem != oldItem) {
                focusItemNum(newItem);
                drawView();
            }
            oldItem = newItem;
            TPoint mouse = makeLocal(event.mouse.where);
            if (mouseInView(event.mouse.where)) {
                newItem = itemAt(mouse);
            } else {
                // Held outside: scroll the focus towards the pointer, slowly.
                if (event.what == evMouseAuto)
                    ++count;
                // Every fourth auto-repeat outside the view picks a new item, and the next pass of
                // the loop focuses it.
                if (count == mouseAutosToSkip) {
                    count = 0;
                    if (numCols == 1) {
                        if (mouse.y < 0)
                            newItem = static_cast<short>(focused - 1);
                        else if (mouse.y >= size.y)
                            newItem = static_cast<short>(focused + 1);
                    } else {
                        // Sideways the focus moves by a whole column; above or below it goes to
                        // the end of its own column. With size.y 5 and item 12 focused, above
                        // gives 10 and below gives 14.
                        if (mouse.x < 0)
                            newItem = static_cast<short>(focused - size.y);
                        else if (mouse.x >= size.x)
                            newItem = static_cast<short>(focused + size.y);
                        else if (mouse.y < 0)
                            newItem = static_cast<short>(focused - focused % size.y);
                        else if (mouse.y >= size.y)
                            newItem = static_cast<short>(focused - focused % size.y + size.y - 1);
                    }
                }
            }
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        // The loop can end with a newItem it has not focused yet, so it is applied here, before a
        // double click selects the focused item.
        focusItemNum(newItem);
        drawView();
        if (doubleClick && range > focused)
            selectItem(focused);
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        short newItem;
        if (event.keyDown.charScan.charCode == ' ' && focused < range) {
            selectItem(focused);
            newItem = focused;
        } else {
            const int page = size.y * numCols;
            switch (ctrlToArrow(event.keyDown.keyCode)) {
            case kbUp: newItem = static_cast<short>(focused - 1); break;
            case kbDown: newItem = static_cast<short>(focused + 1); break;
            case kbRight:
                // Returning without clearEvent leaves the key to other views, as for the keys not
                // listed here.
                if (numCols == 1)
                    return;
                newItem = static_cast<short>(focused + size.y);
                break;
            case kbLeft:
                if (numCols == 1)
                    return;
                newItem = static_cast<short>(focused - size.y);
                break;
            case kbPgDn: newItem = static_cast<short>(focused + page); break;
            case kbPgUp: newItem = static_cast<short>(focused - page); break;
            case kbHome: newItem = topItem; break;
            case kbEnd: newItem = static_cast<short>(topItem + page - 1); break;
            case kbCtrlPgDn: newItem = static_cast<short>(range - 1); break;
            case kbCtrlPgUp: newItem = 0; break;
            default: return;
            }
        }
        focusItemNum(newItem);
        drawView();
        clearEvent(event);
    } else if (event.what == evBroadcast && (options & ofSelectable)) {
        // The null test matters: an absent bar would otherwise equal a null infoPtr.
        if (event.message.command == cmScrollBarClicked &&
            (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar) &&
            event.message.infoPtr != nullptr) {
            focus();
        } else if (event.message.command == cmScrollBarChanged && event.message.infoPtr != nullptr) {
            if (event.message.infoPtr == vScrollBar) {
                focusItemNum(static_cast<short>(vScrollBar->value));
                drawView();
            } else if (event.message.infoPtr == hScrollBar) {
                drawView();
            }
        }
    }
}

void TListViewer::selectItem(short)
{
    // The message carries the list, not the item number, so a receiver reads focused from it.
    message(owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::setRange(short aRange)
{
    if (aRange < 0)
        aRange = 0;
    // range and focused must be right before setParams, since a change broadcast from the bar ends
    // in focusItemNum, which clamps against range. An empty list keeps focused at 0.
    range = aRange;
    if (focused >= aRange)
        focused = static_cast<short>(aRange - 1 >= 0 ? aRange - 1 : 0);
    if (vScrollBar != nullptr)
        vScrollBar->setParams(focused, 0, aRange - 1, vScrollBar->pgStep, vScrollBar->arStep);
    else
        drawView();
}

void TListViewer::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    // showSBar reads the flags that the base class has just set. sfSelected does not affect the
    // bars, but draw picks its colours by it.
    if (aState & (sfSelected | sfActive | sfVisible)) {
        showSBar(hScrollBar);
        showSBar(vScrollBar);
        drawView();
    }
}

void TListViewer::showSBar(TScrollBar* bar)
{
    if (bar == nullptr)
        return;
    if (getState(sfActive) && getState(sfVisible))
        bar->show();
    else
        bar->hide();
}

void TListViewer::shutDown()
{
    // Cleared first, so that the null tests elsewhere skip the bars from here on.
    hScrollBar = nullptr;
    vScrollBar = nullptr;
    TView::shutDown();
}

#include "tv/thistory.h"

#include <algorithm>
#include <cstring>

#include "tv/tgroup.h"
#include "tv/thistorylist.h"
#include "tv/tinputline.h"
#include "tv/tkeys.h"
#include "tv/tscrollbar.h"

// ---------------------------------------------------------------- THistoryViewer

THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                               ushort aHistoryId)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), historyId(aHistoryId)
{
    setRange(static_cast<short>(historyCount(static_cast<uchar>(historyId))));
    // Entry 0 is normally the text the line holds now: offer the one before it.
    if (range > 1)
        focusItem(1);
    // The bar's value is the number of columns the texts are shifted by: from 0,
    // so that an entry shows from its first character.
    if (hScrollBar != nullptr)
        hScrollBar->setRange(0, std::max(0, historyWidth() - size.x + 2));
}

TPalette& THistoryViewer::getPalette() const
{
    static TPalette palette(cpHistoryViewer, sizeof(cpHistoryViewer) - 1);
    return palette;
}

void THistoryViewer::getText(char* dest, short item, short maxLen)
{
    if (dest == nullptr || maxLen < 0)
        return;
    const char* s = historyStr(static_cast<uchar>(historyId), item);
    std::size_t n = s != nullptr ? strnlen(s, static_cast<std::size_t>(maxLen)) : 0;
    if (n > 0)
        std::memcpy(dest, s, n);
    dest[n] = '\0';
}

void THistoryViewer::handleEvent(TEvent& event)
{
    if ((event.what == evMouseDown && (event.mouse.eventFlags & meDoubleClick)) ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbEnter)) {
        endModal(cmOK);
        clearEvent(event);
    } else if ((event.what == evKeyDown && event.keyDown.keyCode == kbEsc) ||
               (event.what == evCommand && event.message.command == cmCancel)) {
        endModal(cmCancel);
        clearEvent(event);
    } else {
        TListViewer::handleEvent(event);
    }
}

int THistoryViewer::historyWidth()
{
    int width = 0;
    const int n = historyCount(static_cast<uchar>(historyId));
    for (int i = 0; i < n; ++i) {
        const char* s = historyStr(static_cast<uchar>(historyId), i);
        if (s != nullptr)
            width = std::max(width, static_cast<int>(std::strlen(s)));
    }
    return width;
}

// ---------------------------------------------------------------- THistoryWindow

THistoryWindow::THistoryWindow(const TRect& bounds, ushort historyId) : TWindow(bounds, nullptr, wnNoNumber)
{
    flags = wfClose;
    viewer = initViewer(getExtent(), historyId);
    if (viewer != nullptr)
        insert(viewer);
}

TPalette& THistoryWindow::getPalette() const
{
    static TPalette palette(cpHistoryWindow, sizeof(cpHistoryWindow) - 1);
    return palette;
}

void THistoryWindow::getSelection(char* dest, int maxLen)
{
    if (dest == nullptr)
        return;
    *dest = '\0';
    if (viewer != nullptr && viewer->range > 0)
        viewer->getText(dest, viewer->focused, static_cast<short>(maxLen));
}

THistoryViewer* THistoryWindow::initViewer(TRect r, ushort historyId)
{
    r.grow(-1, -1);
    TScrollBar* h = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TScrollBar* v = standardScrollBar(sbVertical | sbHandleKeyboard);
    return new THistoryViewer(r, h, v, historyId);
}

// ---------------------------------------------------------------- THistory

THistory::THistory(const TRect& bounds, TInputLine* aLink, ushort aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId)
{
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

void THistory::draw()
{
    TDrawBuffer b;
    b.moveCStr(0, "\xDE~\x19~\xDD", getColor(0x0102));
    writeLine(0, 0, static_cast<short>(size.x), static_cast<short>(size.y), b);
}

TPalette& THistory::getPalette() const
{
    static TPalette palette(cpHistory, sizeof(cpHistory) - 1);
    return palette;
}

void THistory::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (link == nullptr)
        return;
    if (event.what == evMouseDown ||
        (event.what == evKeyDown && ctrlToArrow(event.keyDown.keyCode) == kbDown && (link->state & sfFocused))) {
        clearEvent(event);
        if (!link->focus() || owner == nullptr)
            return;
        recordHistory(link->data);
        // Below the link, one column wider on each side, clipped to the owner.
        TRect r = link->getBounds();
        r.a.x--;
        r.b.x++;
        r.b.y += 7;
        r.a.y--;
        r.intersect(owner->getExtent());
        r.b.y--;
        THistoryWindow* w = initHistoryWindow(r);
        if (w == nullptr)
            return;
        const ushort c = owner->execView(w);
        if (c == cmOK) {
            char rslt[maxHistoryText + 1];
            w->getSelection(rslt, std::min(link->maxLen, maxHistoryText));
            link->setData(rslt);  // copies at most maxLen, selects all
            link->drawView();
        }
        delete w;
    } else if (event.what == evBroadcast) {
        if ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
            event.message.command == cmRecordHistory)
            recordHistory(link->data);
    }
}

THistoryWindow* THistory::initHistoryWindow(const TRect& bounds)
{
    auto* p = new THistoryWindow(bounds, historyId);
    p->helpCtx = link->helpCtx;
    return p;
}

void THistory::recordHistory(const char* s)
{
    historyAdd(static_cast<uchar>(historyId), s);
}

void THistory::shutDown()
{
    link = nullptr;
    TView::shutDown();
}

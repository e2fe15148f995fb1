// TWindow: frame, title, number; move, resize, zoom and close.
#include "tv/twindow.h"

#include <algorithm>

#include "tv/tframe.h"
#include "tv/tkeys.h"
#include "tv/tscrollbar.h"

namespace {

const TPoint minWinSize{16, 6};

}  // namespace

TWindow::TWindow(const TRect& bounds, const char* aTitle, short aNumber)
    : TGroup(bounds), zoomRect(getBounds()), number(aNumber), title(aTitle != nullptr ? aTitle : ""),
      minSize_{std::min(minWinSize.x, size.x), std::min(minWinSize.y, size.y)}
{
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowAll | gfGrowRel;
    eventMask |= evMouseUp;  // for the frame's icons
    frame = initFrame(getExtent());
    if (frame != nullptr)
        insert(frame);
}

TWindow::~TWindow() = default;

void TWindow::close()
{
    if (valid(cmClose)) {
        // Leave the owner while still a whole window, so that losing the
        // selection takes the window commands away (or hands them on).
        hide();
        if (owner != nullptr)
            owner->remove(this);
        frame = nullptr;
        delete this;
    }
}

TPalette& TWindow::getPalette() const
{
    static TPalette blue(cpBlueWindow, sizeof(cpBlueWindow) - 1);
    static TPalette cyan(cpCyanWindow, sizeof(cpCyanWindow) - 1);
    static TPalette gray(cpGrayWindow, sizeof(cpGrayWindow) - 1);
    switch (palette) {
    case wpCyanWindow: return cyan;
    case wpGrayWindow: return gray;
    default: return blue;
    }
}

const char* TWindow::getTitle(short)
{
    return title.empty() ? nullptr : title.c_str();
}

void TWindow::handleEvent(TEvent& event)
{
    TGroup::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmResize:
            if (flags & (wfMove | wfGrow)) {
                if (owner == nullptr)
                    break;
                TRect limits = owner->getExtent();
                TPoint min, max;
                sizeLimits(min, max);
                dragView(event, static_cast<uchar>(dragMode | (flags & (wfMove | wfGrow))), limits, min, max);
                clearEvent(event);
            }
            break;
        case cmClose:
            if ((flags & wfClose) && (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
                clearEvent(event);
                if (!(state & sfModal)) {
                    close();
                    return;  // this window may be gone
                }
                event.what = evCommand;
                event.message.command = cmCancel;
                event.message.infoPtr = nullptr;
                putEvent(event);
                clearEvent(event);
            }
            break;
        case cmZoom:
            if ((flags & wfZoom) && (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
                zoom();
                clearEvent(event);
            }
            break;
        default:
            break;
        }
    } else if (event.what == evKeyDown) {
        switch (event.keyDown.keyCode) {
        case kbTab:
            focusNext(False);
            clearEvent(event);
            break;
        case kbShiftTab:
            focusNext(True);
            clearEvent(event);
            break;
        default:
            break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
               event.message.infoInt == number && (options & ofSelectable)) {
        select();
        clearEvent(event);
    }
}

TFrame* TWindow::initFrame(TRect r)
{
    return new TFrame(r);
}

void TWindow::setState(ushort aState, Boolean enable)
{
    TGroup::setState(aState, enable);
    if (aState & sfSelected) {
        setState(sfActive, enable);
        if (frame != nullptr)
            frame->setState(sfActive, enable);
        TCommandSet windowCommands;
        windowCommands += cmNext;
        windowCommands += cmPrev;
        if (flags & (wfGrow | wfMove))
            windowCommands += cmResize;
        if (flags & wfClose)
            windowCommands += cmClose;
        if (flags & wfZoom)
            windowCommands += cmZoom;
        if (enable)
            enableCommands(windowCommands);
        else
            disableCommands(windowCommands);
    }
}

void TWindow::sizeLimits(TPoint& min, TPoint& max)
{
    TView::sizeLimits(min, max);
    min = minSize_;
}

void TWindow::calcBounds(TRect& bounds, TPoint)
{
    // Where the window was put, at its own size: the owner's new size only
    // decides how far it must be pushed in to keep the title line reachable.
    bounds = getBounds();
    bounds.move(-pushed_.x, -pushed_.y);
    if (owner != nullptr) {
        const TPoint s = size;
        const TPoint room = owner->size;
        TPoint p = bounds.a;
        p.x = std::max(std::min(p.x, room.x - 1), 1 - s.x);
        p.y = std::max(std::min(p.y, room.y - 1), 0);
        bounds = TRect(p, p + s);
    }
    followingOwner_ = bounds;
}

void TWindow::changeBounds(const TRect& bounds)
{
    // calcBounds' answer keeps the place the window was put (the push is
    // measured from it); any other change of bounds puts it somewhere new.
    if (bounds == followingOwner_)
        pushed_ = bounds.a - (origin - pushed_);
    else
        pushed_ = TPoint{};
    followingOwner_.reset();
    TGroup::changeBounds(bounds);
}

TScrollBar* TWindow::standardScrollBar(ushort aOptions)
{
    TRect r = getExtent();
    if (aOptions & sbVertical)
        r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
    else
        r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
    auto* s = new TScrollBar(r);
    insert(s);
    if (aOptions & sbHandleKeyboard)
        s->options |= ofPostProcess;
    return s;
}

void TWindow::zoom()
{
    TPoint minSize, maxSize;
    sizeLimits(minSize, maxSize);
    if (!(size == maxSize)) {
        zoomRect = getBounds();
        TRect r(0, 0, maxSize.x, maxSize.y);
        locate(r);
    } else {
        locate(zoomRect);
    }
}

void TWindow::shutDown()
{
    frame = nullptr;
    TGroup::shutDown();
}

// TView: geometry, drawing with clipping, events, commands, colours, state.
//
// Views write straight into TScreen's buffer. A cell reaches the buffer only
// where the view can be seen: inside the view and all its owners, not under a
// sibling in front of it (at every level), and only when the chain of owners
// ends at the application. Each write marks the span of the row it wrote in
// TScreen::drawn, which is all a flush looks at. The frame goes to the
// terminal once per pass of the event loop, so drawing in several steps never
// shows half-done.
#include "tv/tview.h"

#include <algorithm>
#include <climits>

#include "tv/tgroup.h"
#include "tv/tkeys.h"
#include "tv/tprogram.h"
#include "tv/tscreen.h"

namespace {

TCommandSet initialCommands()
{
    // The window commands come on when a window that supports them is selected.
    TCommandSet s = TCommandSet::all();
    s.disableCmd(cmZoom);
    s.disableCmd(cmClose);
    s.disableCmd(cmResize);
    s.disableCmd(cmNext);
    s.disableCmd(cmPrev);
    return s;
}

// Clears shown[i] for the columns lo <= i < hi (cut to 0..n).
void hideColumns(unsigned char* shown, int n, int lo, int hi)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, n);
    if (lo < hi)
        std::fill(shown + lo, shown + hi, 0);
}

int range(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

// The size limits hold a change of size, never the size a view already has:
// a window wider than a desktop that shrank under it keeps its width when it
// is moved, and one built smaller than the minimum is not blown up to it.
int limitSize(int want, int have, int lo, int hi)
{
    return range(want, std::min(lo, have), std::max(hi, have));
}

}  // namespace

Boolean TView::commandSetChanged = False;
TCommandSet TView::curCommandSet = initialCommands();
uchar TView::errorAttr = 0xCF;
TView* TView::theTopView = nullptr;

TView::TView(const TRect& bounds)
{
    setBounds(bounds);
}

TView::~TView()
{
    if (owner != nullptr)
        owner->remove(this);
}

// ---------------------------------------------------------------- geometry

void TView::sizeLimits(TPoint& min, TPoint& max)
{
    min = {0, 0};
    if (owner != nullptr)
        max = owner->size;
    else
        max = {INT_MAX, INT_MAX};
}

TRect TView::getBounds() const
{
    return TRect(origin, origin + size);
}

TRect TView::getExtent() const
{
    return TRect(0, 0, size.x, size.y);
}

TRect TView::getClipRect() const
{
    TRect clip = getBounds();
    if (owner != nullptr)
        clip.intersect(owner->clip);
    clip.move(-origin.x, -origin.y);
    return clip;
}

Boolean TView::mouseInView(TPoint mouse)
{
    return getExtent().contains(makeLocal(mouse));
}

Boolean TView::containsMouse(TEvent& event)
{
    return (state & sfVisible) != 0 && mouseInView(event.mouse.where);
}

void TView::locate(TRect& bounds)
{
    TPoint min, max;
    sizeLimits(min, max);
    bounds.b.x = bounds.a.x + limitSize(bounds.b.x - bounds.a.x, size.x, min.x, max.x);
    bounds.b.y = bounds.a.y + limitSize(bounds.b.y - bounds.a.y, size.y, min.y, max.y);
    TRect r = getBounds();
    if (!(bounds == r)) {
        changeBounds(bounds);
        // What the view left uncovered belongs to the owner's other views.
        if (owner != nullptr && (state & sfVisible) != 0)
            owner->drawView();
    }
}

namespace {

void moveGrow(TView* v, TPoint p, TPoint s, TRect& limits, TPoint minSize, TPoint maxSize, uchar mode)
{
    // A move leaves the size alone; a resize stays within the limits.
    s.x = limitSize(s.x, v->size.x, minSize.x, maxSize.x);
    s.y = limitSize(s.y, v->size.y, minSize.y, maxSize.y);
    p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
    p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
    if (mode & dmLimitLoX)
        p.x = std::max(p.x, limits.a.x);
    if (mode & dmLimitLoY)
        p.y = std::max(p.y, limits.a.y);
    if (mode & dmLimitHiX)
        p.x = std::min(p.x, limits.b.x - s.x);
    if (mode & dmLimitHiY)
        p.y = std::min(p.y, limits.b.y - s.y);
    TRect r(p.x, p.y, p.x + s.x, p.y + s.y);
    v->locate(r);
}

void change(uchar mode, TPoint delta, TPoint& p, TPoint& s, ushort ctrlState)
{
    if ((mode & dmDragMove) != 0 && (ctrlState & kbShift) == 0)
        p += delta;
    else if ((mode & dmDragGrow) != 0 && (ctrlState & kbShift) != 0)
        s += delta;
}

}  // namespace

void TView::dragView(TEvent& event, uchar mode, TRect& limits, TPoint minSize, TPoint maxSize)
{
    setState(sfDragging, True);
    if (event.what == evMouseDown) {
        if (mode & dmDragMove) {
            TPoint p = origin - event.mouse.where;
            do {
                event.mouse.where += p;
                moveGrow(this, event.mouse.where, size, limits, minSize, maxSize, mode);
                event.mouse.where -= p;
            } while (mouseEvent(event, evMouseMove));
        } else {
            TPoint p = size - event.mouse.where;
            do {
                event.mouse.where += p;
                moveGrow(this, origin, event.mouse.where, limits, minSize, maxSize, mode);
                event.mouse.where -= p;
            } while (mouseEvent(event, evMouseMove));
        }
    } else {
        TRect saveBounds = getBounds();
        do {
            TPoint p = origin;
            TPoint s = size;
            keyEvent(event);
            ushort state = event.keyDown.controlKeyState;
            switch (event.keyDown.keyCode) {
            case kbLeft: change(mode, {-1, 0}, p, s, state); break;
            case kbRight: change(mode, {1, 0}, p, s, state); break;
            case kbUp: change(mode, {0, -1}, p, s, state); break;
            case kbDown: change(mode, {0, 1}, p, s, state); break;
            case kbCtrlLeft: change(mode, {-8, 0}, p, s, state); break;
            case kbCtrlRight: change(mode, {8, 0}, p, s, state); break;
            case kbHome: p.x = limits.a.x; break;
            case kbEnd: p.x = limits.b.x - s.x; break;
            case kbPgUp: p.y = limits.a.y; break;
            case kbPgDn: p.y = limits.b.y - s.y; break;
            default: break;
            }
            moveGrow(this, p, s, limits, minSize, maxSize, mode);
        } while (event.keyDown.keyCode != kbEsc && event.keyDown.keyCode != kbEnter);
        if (event.keyDown.keyCode == kbEsc)
            locate(saveBounds);
    }
    setState(sfDragging, False);
}

void TView::calcBounds(TRect& bounds, TPoint delta)
{
    bounds = getBounds();
    if (owner == nullptr)
        return;
    auto grow = [this](int& i, int s, int d) {
        if ((growMode & gfGrowRel) != 0) {
            if (s - d != 0)
                i = (i * s + ((s - d) >> 1)) / (s - d);
        } else {
            i += d;
        }
    };
    int s = owner->size.x;
    int d = delta.x;
    if (growMode & gfGrowLoX)
        grow(bounds.a.x, s, d);
    if (growMode & gfGrowHiX)
        grow(bounds.b.x, s, d);
    s = owner->size.y;
    d = delta.y;
    if (growMode & gfGrowLoY)
        grow(bounds.a.y, s, d);
    if (growMode & gfGrowHiY)
        grow(bounds.b.y, s, d);
    TPoint minLim, maxLim;
    sizeLimits(minLim, maxLim);
    bounds.b.x = bounds.a.x + limitSize(bounds.b.x - bounds.a.x, size.x, minLim.x, maxLim.x);
    bounds.b.y = bounds.a.y + limitSize(bounds.b.y - bounds.a.y, size.y, minLim.y, maxLim.y);
}

void TView::changeBounds(const TRect& bounds)
{
    setBounds(bounds);
    drawView();
}

void TView::growTo(int x, int y)
{
    TRect r(origin.x, origin.y, origin.x + x, origin.y + y);
    locate(r);
}

void TView::moveTo(int x, int y)
{
    TRect r(x, y, x + size.x, y + size.y);
    locate(r);
}

void TView::setBounds(const TRect& bounds)
{
    origin = bounds.a;
    size = bounds.b - bounds.a;
}

ushort TView::getHelpCtx()
{
    if (state & sfDragging)
        return hcDragging;
    return helpCtx;
}

Boolean TView::valid(ushort)
{
    return True;
}

// ---------------------------------------------------------------- drawing

void TView::hide()
{
    if (state & sfVisible)
        setState(sfVisible, False);
}

void TView::show()
{
    if (!(state & sfVisible))
        setState(sfVisible, True);
}

void TView::draw()
{
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<uchar>(getColor(1)), size.x);
    writeLine(0, 0, static_cast<short>(size.x), static_cast<short>(size.y), b);
}

void TView::drawView()
{
    if (exposed()) {
        draw();
        drawCursor();
    }
}

namespace {

// Sets shown[i] for each of the cells (x + i, y), 0 <= i < n, of v that
// reaches the screen, as cellVisible defines it, in one walk up the owners
// and the views in front for the whole run; false when none of them does
// (shown may then hold anything).
bool rowVisibility(const TView* v, int x, int y, int n, unsigned char* shown)
{
    std::fill(shown, shown + n, 1);
    // Column 0 of the row in p's coordinates, from v up to the application.
    const TView* p = v;
    for (;;) {
        if (!(p->state & sfVisible) || y < 0 || y >= p->size.y)
            return false;
        hideColumns(shown, n, INT_MIN / 2, -x);
        hideColumns(shown, n, p->size.x - x, INT_MAX / 2);
        TGroup* g = p->owner;
        if (g == nullptr)
            break;
        x += p->origin.x;
        y += p->origin.y;
        // The views in front of p cover it where they are.
        for (const TView* s = g->first(); s != nullptr && s != p; s = s->next)
            if ((s->state & sfVisible) && y >= s->origin.y && y < s->origin.y + s->size.y)
                hideColumns(shown, n, s->origin.x - x, s->origin.x + s->size.x - x);
        p = g;
    }
    if (p != TProgram::application)
        return false;
    x += p->origin.x;
    y += p->origin.y;
    if (y < 0 || y >= TScreen::size.y || TScreen::buffer.empty())
        return false;
    hideColumns(shown, n, INT_MIN / 2, -x);
    hideColumns(shown, n, TScreen::size.x - x, INT_MAX / 2);
    return true;
}

}  // namespace

Boolean TView::cellVisible(int x, int y) const
{
    unsigned char shown = 0;
    return rowVisibility(this, x, y, 1, &shown) && shown;
}

Boolean TView::exposed()
{
    if (size.x <= 0 || size.y <= 0 || !(state & sfVisible))
        return False;
    unsigned char shown[maxViewWidth];
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; x += maxViewWidth) {
            const int n = std::min(size.x - x, maxViewWidth);
            if (rowVisibility(this, x, y, n, shown) && std::find(shown, shown + n, 1) != shown + n)
                return True;
        }
    return False;
}

Boolean TView::focus()
{
    Boolean result = True;
    if (!(state & (sfSelected | sfModal))) {
        if (owner != nullptr) {
            result = owner->focus();
            if (result) {
                if (owner->current == nullptr || !(owner->current->options & ofValidate) ||
                    owner->current->valid(cmReleasedFocus))
                    select();
                else
                    return False;
            }
        }
    }
    return result;
}

void TView::hideCursor() { setState(sfCursorVis, False); }
void TView::showCursor() { setState(sfCursorVis, True); }
void TView::blockCursor() { setState(sfCursorIns, True); }
void TView::normalCursor() { setState(sfCursorIns, False); }

void TView::resetCursor()
{
    // The screen cursor follows the focused view; TProgram settles it before
    // each flush, so a view that loses the focus needs no clean-up here.
    const ushort need = sfVisible | sfCursorVis | sfFocused;
    if ((state & need) == need && cursor.x >= 0 && cursor.y >= 0 && cursor.x < size.x && cursor.y < size.y &&
        cellVisible(cursor.x, cursor.y)) {
        TScreen::cursor = makeGlobal(cursor);
        TScreen::cursorVisible = true;
    }
}

void TView::setCursor(int x, int y)
{
    cursor = {x, y};
    drawCursor();
}

void TView::drawCursor()
{
    if (state & sfFocused)
        resetCursor();
}

// ---------------------------------------------------------------- data

ushort TView::dataSize() { return 0; }
void TView::getData(void*) {}
void TView::setData(void*) {}
void TView::awaken() {}

// ---------------------------------------------------------------- events

void TView::clearEvent(TEvent& event)
{
    event.what = evNothing;
    event.message.infoPtr = this;
}

Boolean TView::eventAvail()
{
    TEvent event;
    getEvent(event);
    if (event.what != evNothing)
        putEvent(event);
    return event.what != evNothing;
}

void TView::getEvent(TEvent& event)
{
    if (owner != nullptr)
        owner->getEvent(event);
    else
        event.what = evNothing;
}

void TView::handleEvent(TEvent& event)
{
    if (event.what == evMouseDown) {
        if (!(state & (sfSelected | sfDisabled)) && (options & ofSelectable)) {
            if (!focus() || !(options & ofFirstClick))
                clearEvent(event);
        }
    }
}

void TView::putEvent(TEvent& event)
{
    if (owner != nullptr)
        owner->putEvent(event);
}

void TView::keyEvent(TEvent& event)
{
    for (;;) {
        getEvent(event);
        if (event.what == evKeyDown)
            return;
        if (event.what == evCommand) {
            // A command (a termination signal's) must not be swallowed by a
            // loop that waits for keys: keep it and answer as if Esc was pressed.
            putEvent(event);
            event.what = evKeyDown;
            event.keyDown.keyCode = kbEsc;
            event.keyDown.controlKeyState = 0;
            return;
        }
    }
}

Boolean TView::mouseEvent(TEvent& event, ushort mask)
{
    for (;;) {
        getEvent(event);
        if (event.what & mask)
            return True;
        if (event.what == evMouseUp)
            return False;
        if (event.what & (evKeyDown | evCommand | evBroadcast)) {
            // A lost button release must not hold the program in a drag loop.
            putEvent(event);
            return False;
        }
    }
}

// ---------------------------------------------------------------- commands

Boolean TView::commandEnabled(ushort command)
{
    return curCommandSet.has(command);
}

void TView::disableCommands(TCommandSet& commands)
{
    TCommandSet before = curCommandSet;
    curCommandSet.disableCmd(commands);
    if (!(before == curCommandSet))
        commandSetChanged = True;
}

void TView::enableCommands(TCommandSet& commands)
{
    TCommandSet before = curCommandSet;
    curCommandSet.enableCmd(commands);
    if (!(before == curCommandSet))
        commandSetChanged = True;
}

void TView::disableCommand(ushort command)
{
    TCommandSet s;
    s += command;
    disableCommands(s);
}

void TView::enableCommand(ushort command)
{
    TCommandSet s;
    s += command;
    enableCommands(s);
}

void TView::getCommands(TCommandSet& commands)
{
    commands = curCommandSet;
}

void TView::setCommands(TCommandSet& commands)
{
    if (!(commands == curCommandSet))
        commandSetChanged = True;
    curCommandSet = commands;
}

void TView::setCmdState(TCommandSet& commands, Boolean enable)
{
    if (enable)
        enableCommands(commands);
    else
        disableCommands(commands);
}

void TView::endModal(ushort command)
{
    TView* top = TopView();
    if (top != nullptr && top != this)
        top->endModal(command);
}

ushort TView::execute()
{
    return cmCancel;
}

// ---------------------------------------------------------------- colours

ushort TView::getColor(ushort color)
{
    ushort res = mapColor(static_cast<uchar>(color & 0xFF));
    if (color >> 8)
        res = static_cast<ushort>(res | mapColor(static_cast<uchar>(color >> 8)) << 8);
    return res;
}

TPalette& TView::getPalette() const
{
    static TPalette empty;
    return empty;
}

uchar TView::mapColor(uchar color)
{
    if (color == 0)
        return errorAttr;
    for (TView* cur = this; cur != nullptr; cur = cur->owner) {
        TPalette& p = cur->getPalette();
        if (p.size() != 0) {
            if (color > p.size())
                return errorAttr;
            color = p[color];
            if (color == 0)
                return errorAttr;
        }
    }
    return color;
}

// ---------------------------------------------------------------- state

Boolean TView::getState(ushort aState) const
{
    return (state & aState) == aState;
}

void TView::select()
{
    if (!(options & ofSelectable))
        return;
    if (options & ofTopSelect)
        makeFirst();
    else if (owner != nullptr)
        owner->setCurrent(this, normalSelect);
}

void TView::setState(ushort aState, Boolean enable)
{
    if (enable)
        state |= aState;
    else
        state &= static_cast<ushort>(~aState);

    if (owner == nullptr)
        return;

    switch (aState) {
    case sfVisible:
        if (owner->state & sfExposed)
            setState(sfExposed, enable);
        if (enable)
            drawView();
        else
            owner->drawView();  // what the view covered shows again
        if (options & ofSelectable)
            owner->resetCurrent();
        break;
    case sfCursorVis:
    case sfCursorIns:
        drawCursor();
        break;
    case sfFocused:
        resetCursor();
        message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
        break;
    default:
        break;
    }
}

TPoint TView::makeGlobal(TPoint source)
{
    for (TView* cur = this; cur != nullptr; cur = cur->owner)
        source += cur->origin;
    return source;
}

TPoint TView::makeLocal(TPoint source)
{
    for (TView* cur = this; cur != nullptr; cur = cur->owner)
        source -= cur->origin;
    return source;
}

// ---------------------------------------------------------------- Z order

TView* TView::nextView()
{
    if (owner == nullptr || this == owner->last)
        return nullptr;
    return next;
}

TView* TView::prevView()
{
    if (owner == nullptr || this == owner->first())
        return nullptr;
    return prev();
}

TView* TView::prev()
{
    TView* res = this;
    while (res->next != this)
        res = res->next;
    return res;
}

void TView::makeFirst()
{
    if (owner != nullptr)
        putInFrontOf(owner->first());
}

void TView::putInFrontOf(TView* target)
{
    if (owner == nullptr || target == this || target == nextView() || (target != nullptr && target->owner != owner))
        return;
    if (!(state & sfVisible)) {
        owner->removeView(this);
        owner->insertView(this, target);
        return;
    }
    owner->removeView(this);
    owner->insertView(this, target);
    drawView();
    // The view may have moved back behind others: they draw over it.
    owner->drawView();
    if (options & ofSelectable)
        owner->resetCurrent();
}

TView* TView::TopView()
{
    if (theTopView != nullptr)
        return theTopView;
    TView* p = this;
    while (p != nullptr && !(p->state & sfModal))
        p = p->owner;
    return p;
}

// ---------------------------------------------------------------- output

namespace {

// Copies w x h cells, stepping the source by srcStride per row (0: one line
// for every row), into the visible cells of v at (x, y). What shows is found
// for a row at a time, in runs of at most maxViewWidth cells.
void writeCells(const TView* v, int x, int y, int w, int h, const TScreenCell* src, int srcStride)
{
    if (src == nullptr || w <= 0 || h <= 0 || TScreen::buffer.empty())
        return;
    TPoint g{x, y};
    for (const TView* cur = v; cur != nullptr; cur = cur->owner)
        g += cur->origin;
    const int colLo = std::max(0, -x);
    const int colHi = std::min(w, v->size.x - x);
    unsigned char shown[maxViewWidth];
    for (int row = 0; row < h; ++row) {
        if (y + row < 0 || y + row >= v->size.y)
            continue;
        const TScreenCell* line = src + static_cast<std::ptrdiff_t>(row) * srcStride;
        for (int col0 = colLo; col0 < colHi; col0 += maxViewWidth) {
            const int n = std::min(colHi - col0, maxViewWidth);
            if (!rowVisibility(v, x + col0, y + row, n, shown))
                continue;
            TScreenCell* out = &TScreen::buffer[static_cast<std::size_t>(g.y + row) * static_cast<std::size_t>(TScreen::size.x) +
                                                static_cast<std::size_t>(g.x + col0)];
            int first = n;
            int last = -1;
            for (int i = 0; i < n; ++i)
                if (shown[i]) {
                    out[i] = line[col0 + i];
                    first = std::min(first, i);
                    last = i;
                }
            TScreen::drawn.mark(g.y + row, g.x + col0 + first, g.x + col0 + last + 1);
        }
    }
}

}  // namespace

void TView::writeBuf(short x, short y, short w, short h, const void* buf)
{
    writeCells(this, x, y, w, h, static_cast<const TScreenCell*>(buf), w);
}

void TView::writeBuf(short x, short y, short w, short h, const TDrawBuffer& b)
{
    // A draw buffer holds one line: taller writes repeat it.
    writeCells(this, x, y, std::min<int>(w, maxViewWidth), h, b.data, h > 1 && w <= maxViewWidth / h ? w : 0);
}

void TView::writeChar(short x, short y, char c, uchar color, short count)
{
    if (count <= 0)
        return;
    TDrawBuffer b;
    int n = std::min<int>(count, maxViewWidth);
    b.moveChar(0, c, mapColor(color), n);
    writeCells(this, x, y, n, 1, b.data, 0);
}

void TView::writeLine(short x, short y, short w, short h, const void* buf)
{
    writeCells(this, x, y, w, h, static_cast<const TScreenCell*>(buf), 0);
}

void TView::writeLine(short x, short y, short w, short h, const TDrawBuffer& b)
{
    writeCells(this, x, y, std::min<int>(w, maxViewWidth), h, b.data, 0);
}

void TView::writeStr(short x, short y, const char* str, uchar color)
{
    if (str == nullptr)
        return;
    TDrawBuffer b;
    int n = 0;
    uchar attr = mapColor(color);
    while (str[n] != '\0' && n < maxViewWidth) {
        b.data[n].ch = static_cast<uchar>(str[n]);
        b.data[n].attr = attr;
        ++n;
    }
    writeCells(this, x, y, n, 1, b.data, 0);
}

void TView::shutDown()
{
    hide();
    if (owner != nullptr)
        owner->remove(this);
}

void* message(TView* receiver, ushort what, ushort command, void* infoPtr)
{
    if (receiver == nullptr)
        return nullptr;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = infoPtr;
    receiver->handleEvent(event);
    if (event.what == evNothing)
        return event.message.infoPtr;
    return nullptr;
}

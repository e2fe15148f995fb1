// TGroup: subviews, the current view, event delivery in three phases, the
// modal loop, and data records over the subviews.
#include "tv/tgroup.h"

#include "tv/tsignals.h"

TGroup::TGroup(const TRect& bounds) : TView(bounds)
{
    options |= ofSelectable | ofBuffered;
    clip = getExtent();
    eventMask = 0xFFFF;
}

TGroup::~TGroup()
{
    // A group deleted straight away (not through its owner's shutDown) still
    // closes its subviews the same way; after shutDown none are left.
    destroySubviews();
}

void TGroup::shutDown()
{
    destroySubviews();
    TView::shutDown();
}

void TGroup::destroySubviews()
{
    hideSubviews();
    // Back to front; each subview hides itself and leaves us in its shutDown.
    while (last != nullptr) {
        TView* p = last;
        p->shutDown();
        remove(p);  // in case an override did not pass shutDown on
        delete p;
    }
    current = nullptr;
}

void TGroup::hideSubviews()
{
    // Every subview is hidden, back to front, while all of them still stand:
    // the current one loses the selection and its setState runs (a view that
    // put a helper window in on selection takes it out again) before anything
    // is destroyed. A setState may take views out or put new ones in, so the
    // next one is looked up afresh each time: the rearmost still shown.
    for (;;) {
        TView* rear = nullptr;
        for (TView* p = first(); p != nullptr; p = p->nextView())
            if (p->state & sfVisible)
                rear = p;
        if (rear == nullptr)
            return;
        rear->hide();
        // A view that will not hide must not hold the program at its end.
        if (rear->owner == this && (rear->state & sfVisible))
            return;
    }
}

// ---------------------------------------------------------------- modal runs

ushort TGroup::execView(TView* p)
{
    if (p == nullptr)
        return cmCancel;
    ushort saveOptions = p->options;
    TGroup* saveOwner = p->owner;
    TView* saveTopView = theTopView;
    TView* saveCurrent = current;
    TCommandSet saveCommands;
    getCommands(saveCommands);

    theTopView = p;
    p->options &= static_cast<ushort>(~ofSelectable);
    p->setState(sfModal, True);
    setCurrent(p, enterSelect);
    if (saveOwner == nullptr)
        insert(p);

    ushort retval = p->execute();

    if (saveOwner == nullptr)
        remove(p);
    setCurrent(saveCurrent, leaveSelect);
    p->setState(sfModal, False);
    p->options = saveOptions;
    theTopView = saveTopView;
    setCommands(saveCommands);
    return retval;
}

ushort TGroup::execute()
{
    do {
        endState = 0;
        do {
            TEvent e;
            getEvent(e);
            handleEvent(e);
            if (e.what != evNothing)
                eventError(e);
        } while (endState == 0);
        // A termination signal ends the run whatever the views think of it.
    } while (!valid(endState) && !TSignals::pending());
    return endState;
}

void TGroup::endModal(ushort command)
{
    if (state & sfModal)
        endState = command;
    else
        TView::endModal(command);
}

void TGroup::eventError(TEvent& event)
{
    if (owner != nullptr)
        owner->eventError(event);
}

// ---------------------------------------------------------------- subviews

void TGroup::awaken()
{
    forEach([](TView* p, void*) { p->awaken(); }, nullptr);
}

void TGroup::insertView(TView* p, TView* target)
{
    p->owner = this;
    if (target != nullptr) {
        target = target->prev();
        p->next = target->next;
        target->next = p;
    } else {
        if (last == nullptr) {
            p->next = p;
        } else {
            p->next = last->next;
            last->next = p;
        }
        last = p;
    }
}

void TGroup::remove(TView* p)
{
    if (p == nullptr || p->owner != this)
        return;
    ushort saveState = p->state;
    p->hide();
    // A modal view stays current until execView hands the focus back; any
    // other current view must not be left behind as a dangling pointer.
    if (current == p && !(p->state & sfModal))
        setCurrent(nullptr, normalSelect);
    removeView(p);
    p->owner = nullptr;
    p->next = nullptr;
    if (saveState & sfVisible)
        p->state |= sfVisible;  // it stays shown for the next group it joins
}

void TGroup::removeView(TView* p)
{
    if (last == nullptr || p == nullptr)
        return;
    TView* s = last;
    do {
        if (s->next == p) {
            s->next = p->next;
            if (p == last) {
                if (p->next == p)
                    last = nullptr;
                else
                    last = s;
            }
            return;
        }
        s = s->next;
    } while (s != last);
}

void TGroup::resetCurrent()
{
    setCurrent(firstMatch(sfVisible, ofSelectable), normalSelect);
}

void TGroup::setCurrent(TView* p, selectMode mode)
{
    if (current == p)
        return;
    lock();
    if ((state & sfFocused) && current != nullptr)
        current->setState(sfFocused, False);
    if (mode != enterSelect && current != nullptr)
        current->setState(sfSelected, False);
    if (mode != leaveSelect && p != nullptr)
        p->setState(sfSelected, True);
    if ((state & sfFocused) && p != nullptr)
        p->setState(sfFocused, True);
    current = p;
    unlock();
}

namespace {

bool isSelectable(TView* p)
{
    return (p->state & (sfVisible | sfDisabled)) == sfVisible && (p->options & ofSelectable);
}

}  // namespace

void TGroup::selectNext(Boolean forwards)
{
    if (current == nullptr)
        return;
    TView* p = current;
    do {
        p = forwards ? p->next : p->prev();
    } while (!isSelectable(p) && p != current);
    if (p != current)
        p->select();
}

TView* TGroup::firstThat(Boolean (*func)(TView*, void*), void* args)
{
    TView* temp = last;
    if (temp == nullptr)
        return nullptr;
    do {
        temp = temp->next;
        if (func(temp, args))
            return temp;
    } while (temp != last);
    return nullptr;
}

Boolean TGroup::focusNext(Boolean forwards)
{
    if (current == nullptr)
        return True;
    TView* p = current;
    do {
        p = forwards ? p->next : p->prev();
    } while (!isSelectable(p) && p != current);
    if (p == current)
        return True;
    return p->focus();
}

void TGroup::forEach(void (*func)(TView*, void*), void* args)
{
    TView* term = last;
    TView* temp = last;
    if (temp == nullptr)
        return;
    TView* next = temp->next;
    do {
        temp = next;
        next = temp->next;
        func(temp, args);
    } while (temp != term);
}

void TGroup::insert(TView* p)
{
    insertBefore(p, first());
}

void TGroup::insertBefore(TView* p, TView* target)
{
    if (p == nullptr || p->owner != nullptr || (target != nullptr && target->owner != this))
        return;
    if (p->options & ofCenterX)
        p->origin.x = (size.x - p->size.x) / 2;
    if (p->options & ofCenterY)
        p->origin.y = (size.y - p->size.y) / 2;
    ushort saveState = p->state;
    p->state &= static_cast<ushort>(~sfVisible);
    insertView(p, target);
    if (saveState & sfVisible)
        p->show();
    if (saveState & sfActive)
        p->setState(sfActive, True);
}

TView* TGroup::at(short index)
{
    TView* temp = last;
    if (temp == nullptr)
        return nullptr;
    while (index-- > 0)
        temp = temp->next;
    return temp;
}

TView* TGroup::firstMatch(ushort aState, ushort aOptions)
{
    if (last == nullptr)
        return nullptr;
    TView* temp = last;
    do {
        temp = temp->next;
        if ((temp->state & aState) == aState && (temp->options & aOptions) == aOptions)
            return temp;
    } while (temp != last);
    return nullptr;
}

short TGroup::indexOf(TView* p)
{
    if (last == nullptr)
        return 0;
    short index = 0;
    TView* temp = last;
    do {
        ++index;
        temp = temp->next;
    } while (temp != p && temp != last);
    return temp == p ? index : 0;
}

TView* TGroup::first()
{
    return last == nullptr ? nullptr : last->next;
}

// ---------------------------------------------------------------- geometry, drawing

void TGroup::changeBounds(const TRect& bounds)
{
    TPoint d{(bounds.b.x - bounds.a.x) - size.x, (bounds.b.y - bounds.a.y) - size.y};
    if (d.x == 0 && d.y == 0) {
        setBounds(bounds);
        drawView();
        return;
    }
    setBounds(bounds);
    clip = getExtent();
    lock();
    forEach(
        [](TView* p, void* arg) {
            TRect r;
            p->calcBounds(r, *static_cast<TPoint*>(arg));
            p->changeBounds(r);
        },
        &d);
    unlock();
    drawView();
}

namespace {

// Subviews in insertion order: the back of the Z order first. Views inserted
// with insert() go in front, so the last one is the first inserted.
template <class F>
void inInsertionOrder(TGroup* g, F f)
{
    if (g->last == nullptr)
        return;
    TView* p = g->last;
    do {
        TView* before = p->prev();
        f(p);
        p = before;
    } while (p != g->last);
}

}  // namespace

ushort TGroup::dataSize()
{
    unsigned total = 0;
    inInsertionOrder(this, [&](TView* p) { total += p->dataSize(); });
    return static_cast<ushort>(total);
}

void TGroup::getData(void* rec)
{
    if (rec == nullptr)
        return;
    unsigned i = 0;
    inInsertionOrder(this, [&](TView* p) {
        p->getData(static_cast<char*>(rec) + i);
        i += p->dataSize();
    });
}

void TGroup::setData(void* rec)
{
    if (rec == nullptr)
        return;
    unsigned i = 0;
    inInsertionOrder(this, [&](TView* p) {
        p->setData(static_cast<char*>(rec) + i);
        i += p->dataSize();
    });
}

void TGroup::draw()
{
    redraw();
}

void TGroup::redraw()
{
    // Back to front; each view's writes are clipped by the ones in front anyway.
    if (last == nullptr)
        return;
    TView* p = last;
    do {
        TView* before = p->prev();
        p->drawView();
        p = before;
    } while (p != last);
}

void TGroup::lock()
{
    if (lockFlag < 255)
        ++lockFlag;
}

void TGroup::unlock()
{
    if (lockFlag != 0)
        --lockFlag;
}

void TGroup::resetCursor()
{
    if (current != nullptr)
        current->resetCursor();
}

ushort TGroup::getHelpCtx()
{
    ushort h = hcNoContext;
    if (current != nullptr)
        h = current->getHelpCtx();
    if (h == hcNoContext)
        h = TView::getHelpCtx();
    return h;
}

// ---------------------------------------------------------------- events

namespace {

struct HandleArgs {
    TEvent* event;
    TGroup* group;
};

void doHandleEvent(TView* p, void* a)
{
    HandleArgs* h = static_cast<HandleArgs*>(a);
    if (p == nullptr)
        return;
    // Disabled views see only broadcasts.
    if ((p->state & sfDisabled) && (h->event->what & (evMouse | evKeyboard | evCommand)))
        return;
    switch (h->group->phase) {
    case phPreProcess:
        if (!(p->options & ofPreProcess))
            return;
        break;
    case phPostProcess:
        if (!(p->options & ofPostProcess))
            return;
        break;
    default:
        break;
    }
    if (h->event->what & p->eventMask)
        p->handleEvent(*h->event);
}

Boolean hasMouse(TView* p, void* e)
{
    // A view of height -1 (a frame line) never holds the mouse: its extent is empty.
    return p->containsMouse(*static_cast<TEvent*>(e));
}

}  // namespace

void TGroup::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    HandleArgs h{&event, this};
    if (event.what & (evKeyboard | evCommand)) {
        phase = phPreProcess;
        forEach(doHandleEvent, &h);
        phase = phFocused;
        doHandleEvent(current, &h);
        phase = phPostProcess;
        forEach(doHandleEvent, &h);
        phase = phFocused;
    } else {
        phase = phFocused;
        if (event.what & evMouse)
            doHandleEvent(firstThat(hasMouse, &event), &h);
        else if (event.what != evNothing)
            forEach(doHandleEvent, &h);
    }
}

void TGroup::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging)) {
        lock();
        struct Args { ushort st; Boolean en; } a{aState, enable};
        forEach([](TView* p, void* v) {
            Args* x = static_cast<Args*>(v);
            p->setState(x->st, x->en);
        }, &a);
        unlock();
    }
    if ((aState & sfFocused) && current != nullptr)
        current->setState(sfFocused, enable);
    if (aState & sfExposed) {
        forEach([](TView* p, void* v) {
            if (p->state & sfVisible)
                p->setState(sfExposed, *static_cast<Boolean*>(v));
        }, &enable);
    }
}

Boolean TGroup::valid(ushort command)
{
    if (command == cmReleasedFocus) {
        if (current != nullptr && (current->options & ofValidate))
            return current->valid(command);
        return True;
    }
    // Every subview must agree (one unparsable field refuses Quit).
    if (last == nullptr)
        return True;
    TView* p = last;
    do {
        p = p->next;
        if (!p->valid(command))
            return False;
    } while (p != last);
    return True;
}

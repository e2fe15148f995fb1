#include "tv/tmenuview.h"

#include <cstring>

#include "tv/tgroup.h"
#include "tv/tkeys.h"
#include "tv/tmenubox.h"

namespace {

uchar upperAscii(uchar c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<uchar>(c - 'a' + 'A') : c;
}

TMenuItem* findHotKey(TMenuItem* p, ushort keyCode)
{
    for (; p != nullptr; p = p->next) {
        if (p->name == nullptr)
            continue;
        if (p->command == 0) {
            // A submenu: only its items' shortcuts count, never its own key.
            if (p->subMenu != nullptr)
                if (TMenuItem* t = findHotKey(p->subMenu->items, keyCode))
                    return t;
        } else if (p->keyCode != kbNoKey && p->keyCode == keyCode && TView::commandEnabled(p->command)) {
            // The command set itself, not the disabled flag: that is refreshed
            // only at the next idle pass.
            return p;
        }
    }
    return nullptr;
}

}  // namespace

Boolean updateMenu(TMenu* menu)
{
    Boolean changed = False;
    if (menu == nullptr)
        return changed;
    for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
        if (p->name == nullptr)
            continue;
        if (p->command == 0) {
            if (updateMenu(p->subMenu))
                changed = True;
        } else {
            Boolean off = !TView::commandEnabled(p->command);
            if (p->disabled != off) {
                p->disabled = off;
                changed = True;
            }
        }
    }
    return changed;
}

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent)
    : TView(bounds), parentMenu(aParent), menu(aMenu)
{
    eventMask |= evBroadcast;
}

TMenuView::TMenuView(const TRect& bounds) : TView(bounds)
{
    eventMask |= evBroadcast;
}

TPalette& TMenuView::getPalette() const
{
    static TPalette palette(cpMenuView, sizeof(cpMenuView) - 1);
    return palette;
}

ushort TMenuView::itemColor(const TMenuItem* item, bool selected)
{
    if (item != nullptr && item->disabled)
        return getColor(selected ? 0x0505 : 0x0202);
    return getColor(selected ? 0x0604 : 0x0301);
}

TRect TMenuView::getItemRect(TMenuItem*)
{
    return TRect(0, 0, 0, 0);
}

TMenuItem* TMenuView::findItem(char ch)
{
    uchar c = upperAscii(static_cast<uchar>(ch));
    if (c == 0 || menu == nullptr)
        return nullptr;
    for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
        if (p->name == nullptr || p->disabled)
            continue;
        const char* tilde = std::strchr(p->name, '~');
        if (tilde != nullptr && upperAscii(static_cast<uchar>(tilde[1])) == c)
            return p;
    }
    return nullptr;
}

TMenuItem* TMenuView::hotKey(ushort keyCode)
{
    return menu == nullptr ? nullptr : findHotKey(menu->items, keyCode);
}

TMenuView* TMenuView::newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
{
    return new TMenuBox(bounds, aMenu, aParentMenu);
}

TMenuView* TMenuView::topMenu()
{
    TMenuView* p = this;
    while (p->parentMenu != nullptr)
        p = p->parentMenu;
    return p;
}

ushort TMenuView::getHelpCtx()
{
    // While the menus run, the status line shows the hint of the highlighted
    // item; on a separator or an item without context, that of the title above.
    for (TMenuView* c = this; c != nullptr; c = c->parentMenu)
        if (c->current != nullptr && c->current->name != nullptr && c->current->helpCtx != hcNoContext)
            return c->current->helpCtx;
    return hcNoContext;
}

void TMenuView::nextItem()
{
    current = (current == nullptr || current->next == nullptr) ? menu->items : current->next;
}

void TMenuView::prevItem()
{
    // The item before current; before the first (or with nothing highlighted), the last.
    TMenuItem* target = (current == menu->items) ? nullptr : current;
    TMenuItem* p = menu->items;
    while (p != nullptr && p->next != target)
        p = p->next;
    current = p;
}

void TMenuView::trackKey(bool findNext)
{
    if (menu == nullptr || menu->items == nullptr)
        return;
    // Skip separators; a menu of nothing but separators must not spin.
    int count = 0;
    for (TMenuItem* p = menu->items; p != nullptr; p = p->next)
        ++count;
    do {
        if (findNext)
            nextItem();
        else
            prevItem();
    } while (current != nullptr && current->name == nullptr && --count > 0);
}

bool TMenuView::trackMouse(TEvent& e)
{
    TPoint mouse = makeLocal(e.mouse.where);
    for (current = menu->items; current != nullptr; current = current->next)
        if (getItemRect(current).contains(mouse))
            return true;
    return false;
}

bool TMenuView::mouseInOwner(TEvent& e)
{
    // The press that opened a box lies on its title in the bar: that is still "in the menu".
    if (parentMenu == nullptr || parentMenu->size.y != 1 || parentMenu->current == nullptr)
        return false;
    TPoint mouse = parentMenu->makeLocal(e.mouse.where);
    return parentMenu->getItemRect(parentMenu->current).contains(mouse);
}

bool TMenuView::mouseInMenus(TEvent& e)
{
    for (TMenuView* p = parentMenu; p != nullptr; p = p->parentMenu)
        if (p->mouseInView(e.mouse.where))
            return true;
    return false;
}

ushort TMenuView::execute()
{
    if (menu == nullptr)
        return 0;

    updateMenu(menu);   // the command set may have changed since the last idle pass
    MenuRun run;
    // Show the default item highlighted at once, not only after the first event.
    current = menu->deflt;
    TMenuItem* itemShown = current;
    drawView();
    do {
        run.action = MenuAction::none;
        getEvent(run.event);
        track(run);
        if (itemShown != current) {
            itemShown = current;
            drawView();
        }
        choose(run);
        if (run.result != 0 && commandEnabled(run.result)) {
            run.action = MenuAction::leave;
            clearEvent(run.event);
        } else {
            run.result = 0;   // a disabled item is shown but cannot be chosen
        }
    } while (run.action != MenuAction::leave);
    endRun(run.event);
    return run.result;
}

// What one event of the run does to the highlight, and whether it selects
// or leaves.
void TMenuView::track(MenuRun& run)
{
    switch (run.event.what) {
    case evMouseDown:
        onMouseDown(run);
        break;
    case evMouseUp:
        onMouseUp(run);
        break;
    case evMouseMove:
        onMouseMove(run);
        break;
    case evKeyDown:
        onKeyDown(run);
        break;
    case evCommand:
        if (run.event.message.command == cmMenu) {
            run.autoSelect = false;
            if (parentMenu != nullptr)
                run.action = MenuAction::leave;
        } else {
            run.action = MenuAction::leave;   // e.g. cmQuit from the status line's Alt-X
        }
        break;
    default:
        break;
    }
}

void TMenuView::onMouseDown(MenuRun& run)
{
    if (mouseInView(run.event.mouse.where) || mouseInOwner(run.event)) {
        trackMouse(run.event);
        if (size.y == 1)
            run.autoSelect = true;
    } else {
        run.action = MenuAction::leave;
    }
}

void TMenuView::onMouseUp(MenuRun& run)
{
    trackMouse(run.event);
    if (mouseInOwner(run.event))
        current = menu->deflt;   // released on the title: the box stays open
    else if (current != nullptr && current->name != nullptr)
        run.action = MenuAction::select;
    else
        run.action = MenuAction::leave;
}

void TMenuView::onMouseMove(MenuRun& run)
{
    if (run.event.mouse.buttons == 0)
        return;
    trackMouse(run.event);
    if (!(mouseInView(run.event.mouse.where) || mouseInOwner(run.event)) && mouseInMenus(run.event))
        run.action = MenuAction::leave;   // dragged onto an outer menu: it takes over
}

void TMenuView::onKeyDown(MenuRun& run)
{
    const ushort key = ctrlToArrow(run.event.keyDown.keyCode);
    switch (key) {
    case kbUp:
    case kbDown:
        if (size.y != 1)
            trackKey(key == kbDown);
        else if (key == kbDown)
            run.autoSelect = true;
        break;
    case kbLeft:
    case kbRight:
        if (parentMenu == nullptr)
            trackKey(key == kbRight);
        else
            run.action = MenuAction::leave;   // the bar moves on to the next title
        break;
    case kbHome:
    case kbEnd:
        if (size.y != 1) {
            current = menu->items;
            if (key == kbEnd || current == nullptr || current->name == nullptr)
                trackKey(key != kbEnd);
        }
        break;
    case kbEnter:
        if (size.y == 1)
            run.autoSelect = true;
        run.action = MenuAction::select;
        break;
    case kbEsc:
        run.action = MenuAction::leave;
        // A box dropped from the bar hands its Esc on, so that Esc
        // closes the whole menu; a box inside a box closes alone.
        if (parentMenu == nullptr || parentMenu->size.y != 1)
            clearEvent(run.event);
        break;
    default:
        onLetter(run);
        break;
    }
}

// A hot letter of this menu, Alt + a title's hot letter, or an item's shortcut.
void TMenuView::onLetter(MenuRun& run)
{
    TMenuView* target = this;
    char ch = getAltChar(run.event.keyDown.keyCode);
    if (ch == 0)
        ch = static_cast<char>(run.event.keyDown.charScan.charCode);
    else
        target = topMenu();   // Alt + letter always means a title
    TMenuItem* p = target->findItem(ch);
    if (p == nullptr) {
        p = topMenu()->hotKey(run.event.keyDown.keyCode);
        if (p != nullptr && commandEnabled(p->command)) {
            run.result = p->command;
            run.action = MenuAction::leave;
        }
    } else if (target == this) {
        if (size.y == 1)
            run.autoSelect = true;
        run.action = MenuAction::select;
        current = p;
    } else if (parentMenu != target || parentMenu->current != p) {
        run.action = MenuAction::leave;   // another title: the bar switches to it
    }
}

// A selected item: a command item gives its command, a submenu drops its
// box (also when a bar's title is merely highlighted while autoSelect holds).
void TMenuView::choose(MenuRun& run)
{
    if (!(run.action == MenuAction::select || (run.action == MenuAction::none && run.autoSelect)) ||
        current == nullptr || current->name == nullptr)
        return;
    if (current->command == 0) {
        if (current->subMenu != nullptr && owner != nullptr)
            run.result = openSubMenu(run.event);
    } else if (run.action == MenuAction::select) {
        run.result = current->command;
    }
}

// Runs the box of the highlighted submenu below (or, in a box, beside) its
// item; its choice, or 0.
ushort TMenuView::openSubMenu(TEvent& e)
{
    // The box tracks the press or drag that opened it.
    if ((e.what & (evMouseDown | evMouseMove)) != 0)
        putEvent(e);
    TRect r = getItemRect(current);
    r.a.x = r.a.x + origin.x;
    r.a.y = r.b.y + origin.y;
    r.b = owner->size;
    if (size.y == 1)
        r.a.x--;
    TMenuView* box = topMenu()->newSubView(r, current->subMenu, this);
    TGroup* boxOwner = owner;
    const ushort result = boxOwner->execView(box);
    if (box->owner != nullptr)
        box->owner->remove(box);
    delete box;
    return result;
}

// The event that made the menu leave goes back for the outer menu or the
// application; the highlighted item is the one shown first next time.
void TMenuView::endRun(TEvent& e)
{
    if (e.what != evNothing && (parentMenu != nullptr || e.what == evCommand))
        putEvent(e);
    if (current != nullptr) {
        if (current->name != nullptr)
            menu->deflt = current;
        current = nullptr;
        drawView();
    }
}

void TMenuView::doSelect(TEvent& event)
{
    if (owner == nullptr)
        return;
    // The event that opened the menu is the first one its loop sees.
    putEvent(event);
    ushort command = owner->execView(this);
    if (command != 0 && commandEnabled(command)) {
        event.what = evCommand;
        event.message.command = command;
        event.message.infoPtr = nullptr;
        putEvent(event);
    }
    clearEvent(event);
}

void TMenuView::handleEvent(TEvent& event)
{
    if (menu == nullptr)
        return;
    switch (event.what) {
    case evMouseDown:
        doSelect(event);
        break;
    case evKeyDown:
        if (findItem(getAltChar(event.keyDown.keyCode)) != nullptr) {
            doSelect(event);
        } else {
            TMenuItem* p = hotKey(event.keyDown.keyCode);
            if (p != nullptr && commandEnabled(p->command)) {
                event.what = evCommand;
                event.message.command = p->command;
                event.message.infoPtr = nullptr;
                putEvent(event);
                clearEvent(event);
            }
        }
        break;
    case evCommand:
        if (event.message.command == cmMenu)
            doSelect(event);
        break;
    case evBroadcast:
        if (event.message.command == cmCommandSetChanged && updateMenu(menu))
            drawView();
        break;
    default:
        break;
    }
}

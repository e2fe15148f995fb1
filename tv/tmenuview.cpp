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
    enum class Action { none, select, leave };
    if (menu == nullptr)
        return 0;

    updateMenu(menu);   // the command set may have changed since the last idle pass
    bool autoSelect = false;   // a bar drops the highlighted title's box on its own
    ushort result = 0;
    TMenuItem* itemShown = nullptr;
    TEvent e;
    Action action;

    // Show the default item highlighted at once, not only after the first event.
    current = menu->deflt;
    itemShown = current;
    drawView();
    do {
        action = Action::none;
        getEvent(e);
        switch (e.what) {
        case evMouseDown:
            if (mouseInView(e.mouse.where) || mouseInOwner(e)) {
                trackMouse(e);
                if (size.y == 1)
                    autoSelect = true;
            } else {
                action = Action::leave;
            }
            break;

        case evMouseUp:
            trackMouse(e);
            if (mouseInOwner(e))
                current = menu->deflt;   // released on the title: the box stays open
            else if (current != nullptr && current->name != nullptr)
                action = Action::select;
            else
                action = Action::leave;
            break;

        case evMouseMove:
            if (e.mouse.buttons != 0) {
                trackMouse(e);
                if (!(mouseInView(e.mouse.where) || mouseInOwner(e)) && mouseInMenus(e))
                    action = Action::leave;   // dragged onto an outer menu: it takes over
            }
            break;

        case evKeyDown: {
            ushort key = ctrlToArrow(e.keyDown.keyCode);
            switch (key) {
            case kbUp:
            case kbDown:
                if (size.y != 1)
                    trackKey(key == kbDown);
                else if (key == kbDown)
                    autoSelect = true;
                break;
            case kbLeft:
            case kbRight:
                if (parentMenu == nullptr)
                    trackKey(key == kbRight);
                else
                    action = Action::leave;   // the bar moves on to the next title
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
                    autoSelect = true;
                action = Action::select;
                break;
            case kbEsc:
                action = Action::leave;
                // A box dropped from the bar hands its Esc on, so that Esc
                // closes the whole menu; a box inside a box closes alone.
                if (parentMenu == nullptr || parentMenu->size.y != 1)
                    clearEvent(e);
                break;
            default: {
                TMenuView* target = this;
                char ch = getAltChar(e.keyDown.keyCode);
                if (ch == 0)
                    ch = static_cast<char>(e.keyDown.charScan.charCode);
                else
                    target = topMenu();   // Alt + letter always means a title
                TMenuItem* p = target->findItem(ch);
                if (p == nullptr) {
                    p = topMenu()->hotKey(e.keyDown.keyCode);
                    if (p != nullptr && commandEnabled(p->command)) {
                        result = p->command;
                        action = Action::leave;
                    }
                } else if (target == this) {
                    if (size.y == 1)
                        autoSelect = true;
                    action = Action::select;
                    current = p;
                } else if (parentMenu != target || parentMenu->current != p) {
                    action = Action::leave;   // another title: the bar switches to it
                }
                break;
            }
            }
            break;
        }

        case evCommand:
            if (e.message.command == cmMenu) {
                autoSelect = false;
                if (parentMenu != nullptr)
                    action = Action::leave;
            } else {
                action = Action::leave;   // e.g. cmQuit from the status line's Alt-X
            }
            break;

        default:
            break;
        }

        if (itemShown != current) {
            itemShown = current;
            drawView();
        }

        if ((action == Action::select || (action == Action::none && autoSelect)) && current != nullptr &&
            current->name != nullptr) {
            if (current->command == 0) {
                if (current->subMenu != nullptr && owner != nullptr) {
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
                    result = boxOwner->execView(box);
                    if (box->owner != nullptr)
                        box->owner->remove(box);
                    delete box;
                }
            } else if (action == Action::select) {
                result = current->command;
            }
        }

        if (result != 0 && commandEnabled(result)) {
            action = Action::leave;
            clearEvent(e);
        } else {
            result = 0;   // a disabled item is shown but cannot be chosen
        }
    } while (action != Action::leave);

    if (e.what != evNothing && (parentMenu != nullptr || e.what == evCommand))
        putEvent(e);
    if (current != nullptr) {
        if (current->name != nullptr)
            menu->deflt = current;
        current = nullptr;
        drawView();
    }
    return result;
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

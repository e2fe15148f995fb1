/*
 * Builds and frees the linked tree of menu items. The + operators append to chains, and which one
 * runs depends on the static type of the right operand: a TSubMenu becomes a further title, a
 * TMenuItem goes into the last title's menu.
 */
#include "tv/tmenuitem.h"

#include "tv/tstrings.h"
#include "tv/tview.h"

TMenuItem::TMenuItem(const char* aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx,
                     const char* p, TMenuItem* aNext)
    : next(aNext), name(newStr(aName)), command(aCommand),
      disabled(!TView::commandEnabled(aCommand)), keyCode(aKeyCode), helpCtx(aHelpCtx),
      param(newStr(p))
{
}

TMenuItem::TMenuItem(const char* aName, ushort aKeyCode, TMenu* aSubMenu, ushort aHelpCtx,
                     TMenuItem* aNext)
    : next(aNext), name(newStr(aName)), command(0), disabled(False), keyCode(aKeyCode),
      helpCtx(aHelpCtx), subMenu(aSubMenu)
{
}

TMenuItem::~TMenuItem()
{
    // next is left alone, because TMenu's destructor walks the chain and deletes each item itself.
    delete[] name;
    delete[] param;
    delete subMenu;
}

void TMenuItem::append(TMenuItem* aNext)
{
    TMenuItem* p = this;
    while (p->next != nullptr)
        p = p->next;
    p->next = aNext;
}

TSubMenu::TSubMenu(const char* nm, ushort key, ushort helpCtx)
    : TMenuItem(nm, key, static_cast<TMenu*>(nullptr), helpCtx)
{
}

TMenu::~TMenu()
{
    // Iterative, so that a long chain cannot exhaust the stack.
    while (items != nullptr) {
        TMenuItem* p = items;
        items = p->next;
        delete p;
    }
}

TMenuItem& newLine()
{
    // A separator has command 0 like a submenu, so code must test for a null name first.
    return *new TMenuItem(nullptr, ushort(0), ushort(0), hcNoContext, nullptr, nullptr);
}

TSubMenu& operator+(TSubMenu& s, TMenuItem& i)
{
    // Items go to the title added last: "+ *new TSubMenu(...)" starts a new menu.
    TMenuItem* last = &s;
    while (last->next != nullptr)
        last = last->next;
    // The first item creates the menu and becomes its default.
    if (last->subMenu == nullptr)
        last->subMenu = new TMenu(i);
    else if (last->subMenu->items == nullptr)
        last->subMenu->items = last->subMenu->deflt = &i;
    else
        last->subMenu->items->append(&i);
    return s;
}

TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2)
{
    s1.append(&s2);
    return s1;
}

TMenuItem& operator+(TMenuItem& i1, TMenuItem& i2)
{
    i1.append(&i2);
    return i1;
}

// TMenuItem, TSubMenu and TMenu: the tree a menu bar and its boxes show, and
// the "+" operators that build it the Turbo Vision way:
//
//   new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
//                      *new TMenuItem("~O~pen", cmOpen, kbF3, hcNoContext, "F3") +
//                      newLine() +
//                   *new TSubMenu("~W~indows", kbNoKey) + ...);
//
// Ownership: a TMenu owns its item chain; an item owns copies of its name and
// key text and, when it is a submenu (command 0), the TMenu below it. Items
// are allocated with new and handed over by reference, as Turbo Vision does;
// the menu bar (or whoever holds the root TMenu) deletes the whole tree.
#pragma once
#include "tv/tconsts.h"
#include "tv/ttypes.h"

class TMenu;

class TMenuItem {
public:
    // A command item. aName null makes a separator line (see newLine).
    // p is the key text shown right-aligned beside the name ("F3"), or null.
    TMenuItem(const char* aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx = hcNoContext,
              const char* p = nullptr, TMenuItem* aNext = nullptr);
    // A submenu item (command 0) owning aSubMenu.
    TMenuItem(const char* aName, ushort aKeyCode, TMenu* aSubMenu, ushort aHelpCtx = hcNoContext,
              TMenuItem* aNext = nullptr);
    virtual ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    // Hang aNext (and whatever follows it) after the last item of this chain.
    void append(TMenuItem* aNext);

    TMenuItem* next = nullptr;
    const char* name = nullptr;     // "~"-marked; null for a separator line
    ushort command = 0;             // 0 for a submenu
    Boolean disabled = False;       // follows the command set (cmCommandSetChanged)
    ushort keyCode = 0;             // shortcut; a submenu's own key never opens it
    ushort helpCtx = hcNoContext;
    const char* param = nullptr;    // key text of a command item, or null
    TMenu* subMenu = nullptr;       // the menu below a submenu item, or null
};

// A submenu title; items added with "+" go into its TMenu.
class TSubMenu : public TMenuItem {
public:
    TSubMenu(const char* nm, ushort key, ushort helpCtx = hcNoContext);
};

class TMenu {
public:
    TMenu() = default;
    explicit TMenu(TMenuItem& itemList) : items(&itemList), deflt(&itemList) {}
    TMenu(TMenuItem& itemList, TMenuItem& theDefault) : items(&itemList), deflt(&theDefault) {}
    ~TMenu();  // deletes every item of the chain
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    TMenuItem* items = nullptr;
    TMenuItem* deflt = nullptr;  // the item highlighted when the menu opens
};

// A separator line in a menu box.
TMenuItem& newLine();

// Adds i to the items of the last submenu in s's chain; returns s.
TSubMenu& operator+(TSubMenu& s, TMenuItem& i);
// Appends s2 (a further title) to s1's chain; returns s1.
TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2);
// Appends i2 to i1's chain of items; returns i1.
TMenuItem& operator+(TMenuItem& i1, TMenuItem& i2);

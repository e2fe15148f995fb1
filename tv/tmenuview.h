// TMenuView: what the menu bar and its drop-down boxes share: the menu tree,
// the highlighted item, the modal loop that tracks keys and the mouse through
// the bar and its boxes, hot letters and item shortcuts.
//
// A TMenuView does not own its menu (TMenuBar does, a box shows its parent's
// submenu). Boxes opened by execute are created, run through the owner's
// execView and deleted again by the menu that opens them.
#pragma once
#include "tv/tmenuitem.h"
#include "tv/tview.h"

// Palette of menus and of the status line, into the application palette:
// normal, disabled, shortcut, selected, selected disabled, shortcut selected.
#define cpMenuView "\x02\x03\x04\x05\x06\x07"

class TMenuView : public TView {
public:
    TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent = nullptr);
    explicit TMenuView(const TRect& bounds);

    // The modal loop: returns the chosen, enabled command, or 0 when the menu
    // was left without a choice. An event that made the menu leave (a command,
    // a key for an outer menu, a click elsewhere in the menus) goes back into
    // the queue for the outer menu or the application.
    ushort execute() override;
    // The enabled item of this menu whose hot letter is ch (case-insensitive), or null.
    TMenuItem* findItem(char ch);
    // Where item lies, in local coordinates; empty when it is not shown.
    virtual TRect getItemRect(TMenuItem* item);
    // The highlighted item's help context, else the parent menu's, else none.
    ushort getHelpCtx() override;
    TPalette& getPalette() const override;
    // Opens the menu on a mouse press, on Alt + a title's hot letter and on
    // cmMenu; turns an enabled item's shortcut into its command.
    void handleEvent(TEvent& event) override;
    // The enabled command item anywhere in this menu tree whose shortcut is
    // keyCode, or null. Submenu titles never match: their keys open nothing.
    TMenuItem* hotKey(ushort keyCode);
    // The box a submenu drops into (a TMenuBox).
    TMenuView* newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    TMenuView* parentMenu = nullptr;
    TMenu* menu = nullptr;
    TMenuItem* current = nullptr;   // highlighted item while the menu runs

protected:
    // Colour pairs (low byte normal, high byte hot letter) for an item shown
    // highlighted or not, enabled or not.
    ushort itemColor(const TMenuItem* item, bool selected);

private:
    enum class MenuAction { none, select, leave };
    // One run of execute: the event at hand and what it led to.
    struct MenuRun {
        TEvent event;
        MenuAction action = MenuAction::none;
        bool autoSelect = false;   // a bar drops the highlighted title's box on its own
        ushort result = 0;         // the command chosen so far
    };
    void track(MenuRun& run);
    void onMouseDown(MenuRun& run);
    void onMouseUp(MenuRun& run);
    void onMouseMove(MenuRun& run);
    void onKeyDown(MenuRun& run);
    void onLetter(MenuRun& run);
    void choose(MenuRun& run);
    ushort openSubMenu(TEvent& e);
    void endRun(TEvent& e);

    void doSelect(TEvent& event);
    void nextItem();
    void prevItem();
    void trackKey(bool findNext);
    bool trackMouse(TEvent& e);   // true when the mouse is on an item
    bool mouseInOwner(TEvent& e);
    bool mouseInMenus(TEvent& e);
    TMenuView* topMenu();
};

// Refreshes the disabled flags of a menu tree from the command set; true when any changed.
Boolean updateMenu(TMenu* menu);

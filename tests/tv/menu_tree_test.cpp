// The menu tree as the "+" operators build it, hot letters, shortcuts and the
// help context that the status line shows while a menu runs. No screen needed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tv/tkeys.h"
#include "tv/tmenubar.h"
#include "tv/tmenubox.h"

namespace {

enum : ushort { cmAboutBox = 1999, cmShowStatus = 1000, cmShowSettings = 1102 };
enum : ushort { hcSystem = 1997, hcExit = 1998, hcWindows = 2000, hcResize = 2001, hcNext = 2003 };

// rdsctl's tree, in short.
TMenuBar* makeBar()
{
    return new TMenuBar(TRect(0, 0, 80, 1),
        *new TSubMenu("\xF0", kbAltSpace, hcSystem) +
            *new TMenuItem("~A~bout", cmAboutBox, kbNoKey, cmAboutBox) +
            *new TMenuItem("~Q~uit", cmQuit, kbAltX, hcExit) +
        *new TSubMenu("~R~DS data", kbAltI, hcNoContext) +
            *new TMenuItem("~S~tatus", cmShowStatus, kbNoKey, cmShowStatus) +
            newLine() +
            *new TMenuItem("Se~t~tings", cmShowSettings, kbNoKey, cmShowSettings) +
        *new TSubMenu("~W~indows", kbNoKey, hcWindows) +
            *new TMenuItem("~R~esize/move", cmResize, kbCtrlF5, hcResize, "Ctrl-F5") +
            *new TMenuItem("~N~ext", cmNext, kbF6, hcNext, "F6"));
}

class MenuTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        TCommandSet all = TCommandSet::all();
        TView::enableCommands(all);
        bar.reset(makeBar());
    }
    void TearDown() override
    {
        TCommandSet all = TCommandSet::all();
        TView::enableCommands(all);
    }
    TMenuItem* title(int n)
    {
        TMenuItem* p = bar->menu->items;
        while (n-- > 0)
            p = p->next;
        return p;
    }
    std::unique_ptr<TMenuBar> bar;
};

TEST_F(MenuTree, PlusOperatorsHangItemsUnderTheLastTitle)
{
    ASSERT_STREQ(title(0)->name, "\xF0");
    ASSERT_STREQ(title(1)->name, "~R~DS data");
    ASSERT_STREQ(title(2)->name, "~W~indows");
    EXPECT_EQ(title(3), nullptr);
    EXPECT_EQ(bar->menu->deflt, title(0));

    TMenuItem* rds = title(1)->subMenu->items;
    EXPECT_STREQ(rds->name, "~S~tatus");
    EXPECT_EQ(rds->next->name, nullptr);   // the separator line
    EXPECT_STREQ(rds->next->next->name, "Se~t~tings");
    EXPECT_EQ(rds->next->next->next, nullptr);
    EXPECT_EQ(title(1)->subMenu->deflt, rds);

    TMenuItem* next = title(2)->subMenu->items->next;
    EXPECT_EQ(next->command, cmNext);
    EXPECT_EQ(next->keyCode, kbF6);
    EXPECT_STREQ(next->param, "F6");
    EXPECT_EQ(title(0)->command, 0);
    EXPECT_EQ(title(0)->keyCode, kbAltSpace);
    EXPECT_EQ(title(0)->helpCtx, hcSystem);
}

TEST_F(MenuTree, ItemsKeepTheirOwnCopiesOfTheTexts)
{
    char name[] = "~T~emp";
    char key[] = "F2";
    std::unique_ptr<TMenuItem> item(new TMenuItem(name, cmOK, kbF2, hcNoContext, key));
    name[1] = 'X';
    key[1] = '3';
    EXPECT_STREQ(item->name, "~T~emp");
    EXPECT_STREQ(item->param, "F2");
}

TEST_F(MenuTree, HotLettersFindTitlesButNotTheSystemMenu)
{
    EXPECT_EQ(bar->findItem('R'), title(1));
    EXPECT_EQ(bar->findItem('r'), title(1));
    EXPECT_EQ(bar->findItem(getAltChar(kbAltW)), title(2));
    EXPECT_EQ(bar->findItem('X'), nullptr);
    EXPECT_EQ(bar->findItem(0), nullptr);
    // Alt-Space is the system menu's key, but its title carries no "~": nothing matches.
    EXPECT_EQ(bar->findItem(getAltChar(kbAltSpace)), nullptr);
}

TEST_F(MenuTree, ShortcutsMatchCommandItemsNeverSubmenuKeys)
{
    struct Case { ushort key; ushort command; };   // command 0: no item
    static const Case cases[] = {
        {kbF6, cmNext},
        {kbCtrlF5, cmResize},
        {kbAltX, cmQuit},
        {kbAltI, 0},        // "~R~DS data"'s own key: stays free for a label
        {kbAltSpace, 0},    // the system menu's own key
        {kbNoKey, 0},       // items without a shortcut
        {kbF5, 0},
    };
    for (const Case& c : cases) {
        TMenuItem* p = bar->hotKey(c.key);
        if (c.command == 0)
            EXPECT_EQ(p, nullptr) << std::hex << c.key;
        else
            EXPECT_TRUE(p != nullptr && p->command == c.command) << std::hex << c.key;
    }
}

TEST_F(MenuTree, DisabledCommandsDisableTheirItems)
{
    TView::disableCommand(cmNext);
    EXPECT_TRUE(updateMenu(bar->menu));
    EXPECT_FALSE(updateMenu(bar->menu));   // nothing changed the second time
    EXPECT_TRUE(title(2)->subMenu->items->next->disabled);
    EXPECT_EQ(bar->hotKey(kbF6), nullptr);

    // A disabled item's hot letter is not found either.
    TMenuBox box(TRect(0, 1, 80, 24), title(2)->subMenu, bar.get());
    EXPECT_EQ(box.findItem('N'), nullptr);
    EXPECT_NE(box.findItem('R'), nullptr);

    TView::enableCommand(cmNext);
    EXPECT_TRUE(updateMenu(bar->menu));
    EXPECT_NE(bar->hotKey(kbF6), nullptr);
}

TEST_F(MenuTree, HelpContextFollowsTheHighlightedItemThenItsTitle)
{
    TMenuBox box(TRect(0, 1, 80, 24), title(0)->subMenu, bar.get());
    bar->current = title(0);
    box.current = title(0)->subMenu->items;   // "~A~bout"
    EXPECT_EQ(box.getHelpCtx(), cmAboutBox);
    box.current = nullptr;                    // pointer off the items: the title's
    EXPECT_EQ(box.getHelpCtx(), hcSystem);

    TMenuBox rds(TRect(0, 1, 80, 24), title(1)->subMenu, bar.get());
    bar->current = title(1);                  // a title without context
    rds.current = title(1)->subMenu->items->next;   // the separator
    EXPECT_EQ(rds.getHelpCtx(), hcNoContext);
    bar->current = nullptr;
    EXPECT_EQ(bar->getHelpCtx(), hcNoContext);
}

TEST_F(MenuTree, BoxSizesItselfToItsItemsAndKeyTexts)
{
    struct Case { int title; TRect bounds; TRect expect; };
    static const Case cases[] = {
        // " │ Resize/move  Ctrl-F5 │ ": 11 + 6 + 7 + 2 wide, 2 items + frame high.
        {2, TRect(15, 1, 80, 24), TRect(15, 1, 41, 5)},
        // Too near the right edge: pushed left against it.
        {2, TRect(70, 1, 80, 24), TRect(54, 1, 80, 5)},
        // "RDS data": 3 rows of items (separator included); names 8 + 6 wide.
        {1, TRect(3, 1, 80, 24), TRect(3, 1, 17, 6)},
        // Too near the bottom: pushed up.
        {1, TRect(3, 20, 80, 24), TRect(3, 19, 17, 24)},
    };
    for (const Case& c : cases) {
        TMenuBox box(c.bounds, title(c.title)->subMenu, bar.get());
        EXPECT_EQ(box.getBounds(), c.expect) << "title " << c.title << " at " << c.bounds.a.x << "," << c.bounds.a.y;
    }
}

TEST_F(MenuTree, BarItemRectsLieSideBySideFromColumnOne)
{
    EXPECT_EQ(bar->getItemRect(title(0)), TRect(1, 0, 4, 1));
    EXPECT_EQ(bar->getItemRect(title(1)), TRect(4, 0, 14, 1));
    EXPECT_EQ(bar->getItemRect(title(2)), TRect(14, 0, 23, 1));
    EXPECT_EQ(bar->getItemRect(nullptr), TRect(0, 0, 0, 0));
}

}  // namespace

// The status line's keys: an enabled item's key turns into its command in
// place (the application then hands it to the modal view), also for an item
// that is not drawn. No screen needed.
#include <gtest/gtest.h>

#include "tv/tkeys.h"
#include "tv/tstatusline.h"

namespace {

class StatusLineKeys : public ::testing::Test {
protected:
    void SetUp() override { enableAll(); }
    void TearDown() override { enableAll(); }
    static void enableAll()
    {
        TCommandSet all = TCommandSet::all();
        TView::enableCommands(all);
    }
    TStatusLine line{TRect(0, 24, 80, 25),
                     *new TStatusDef(0, 0xFFFF) +
                         *new TStatusItem(nullptr, kbF10, cmMenu) +
                         *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit)};
};

TEST_F(StatusLineKeys, ItemKeysBecomeTheirCommandsInPlace)
{
    struct Case { const char* name; ushort key; ushort disabled; ushort what; ushort command; };
    static const Case cases[] = {
        {"Alt-X", kbAltX, 0, evCommand, cmQuit},
        {"F10, an item without text", kbF10, 0, evCommand, cmMenu},
        {"Alt-X while cmQuit is disabled", kbAltX, cmQuit, evKeyDown, 0},
        {"F10 while cmMenu is disabled", kbF10, cmMenu, evKeyDown, 0},
        {"a key of no item", kbF9, 0, evKeyDown, 0},
    };
    for (const Case& c : cases) {
        enableAll();
        if (c.disabled != 0)
            TView::disableCommand(c.disabled);
        TEvent e;
        e.what = evKeyDown;
        e.keyDown.keyCode = c.key;
        line.handleEvent(e);
        EXPECT_EQ(e.what, c.what) << c.name;
        if (c.what == evCommand) {
            EXPECT_EQ(e.message.command, c.command) << c.name;
            EXPECT_EQ(e.message.infoPtr, nullptr) << c.name;
        } else {
            EXPECT_EQ(e.keyDown.keyCode, c.key) << c.name;
        }
    }
}

TEST_F(StatusLineKeys, IsAPreProcessViewWithAnEmptyDefaultHint)
{
    EXPECT_TRUE(line.options & ofPreProcess);
    EXPECT_TRUE(line.eventMask & evBroadcast);
    EXPECT_STREQ(line.hint(0), "");
    EXPECT_STREQ(line.hint(1999), "");
}

TEST(StatusDefs, PlusOperatorsFillTheLastDefinition)
{
    TStatusDef& defs = *new TStatusDef(0, 99) + *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
                       *new TStatusDef(100, 0xFFFF) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                       *new TStatusItem(nullptr, kbF10, cmMenu);
    EXPECT_EQ(defs.min, 0);
    EXPECT_EQ(defs.max, 99);
    ASSERT_NE(defs.items, nullptr);
    EXPECT_EQ(defs.items->command, cmHelp);
    EXPECT_EQ(defs.items->next, nullptr);
    ASSERT_NE(defs.next, nullptr);
    EXPECT_EQ(defs.next->min, 100);
    ASSERT_NE(defs.next->items, nullptr);
    EXPECT_STREQ(defs.next->items->text, "~Alt-X~ Exit");
    ASSERT_NE(defs.next->items->next, nullptr);
    EXPECT_EQ(defs.next->items->next->text, nullptr);
    // The status line takes the definitions over and frees them.
    TStatusLine line(TRect(0, 24, 80, 25), defs);
}

}  // namespace

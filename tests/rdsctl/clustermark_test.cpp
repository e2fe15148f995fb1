// setClusterMark: presses and redraws only when the item shows another state.
#include <gtest/gtest.h>

#include <memory>

#include "rdsctl/clustermark.h"
#include "rdsctl/rdscontrolapp.h"
#include "tv/tcheckboxes.h"
#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tkeys.h"
#include "tv/tradiobuttons.h"

namespace {

template <class Base>
class Counting : public Base {
public:
    Counting() : Base(TRect(0, 0, 20, 3), new TSItem("A", new TSItem("B", new TSItem("C", nullptr)))) {}
    void draw() override
    {
        ++draws;
        Base::draw();
    }
    int draws = 0;
};

struct MarkCase {
    const char* name;
    ushort before;
    int item;
    bool on;
    ushort after;
    int draws;
};

// The cluster sits in a dialog on the desktop, so that a redraw shows.
class SetClusterMark : public ::testing::Test {
protected:
    template <class Cluster>
    Cluster* show(Cluster* c)
    {
        TDialog* d = new TDialog(TRect(0, 0, 30, 8), "Test");
        d->insert(c);
        TProgram::deskTop->insert(d);
        c->draws = 0;
        return c;
    }
    std::unique_ptr<RdsControlApp> app = std::make_unique<RdsControlApp>();
};

TEST_F(SetClusterMark, CheckBoxes)
{
    static const MarkCase cases[] = {
        {"set a clear box", 0b000, 1, true, 0b010, 1},
        {"clear a set box", 0b111, 2, false, 0b011, 1},
        {"already set: no press, no redraw", 0b010, 1, true, 0b010, 0},
        {"already clear: no press, no redraw", 0b101, 1, false, 0b101, 0},
    };
    for (const MarkCase& c : cases) {
        auto* boxes = show(new Counting<TCheckBoxes>);
        boxes->value = c.before;
        setClusterMark(boxes, c.item, c.on);
        EXPECT_EQ(boxes->value, c.after) << c.name;
        EXPECT_EQ(boxes->draws, c.draws) << c.name;
    }
}

TEST_F(SetClusterMark, RadioButtons)
{
    static const MarkCase cases[] = {
        {"select another item", 0, 2, true, 2, 1},
        {"the selected item stays selected", 1, 1, true, 1, 0},
        {"off on the selected item presses it again: still selected", 1, 1, false, 1, 1},
        {"off on another item does nothing", 1, 2, false, 1, 0},
    };
    for (const MarkCase& c : cases) {
        auto* radios = show(new Counting<TRadioButtons>);
        radios->value = c.before;
        setClusterMark(radios, c.item, c.on);
        EXPECT_EQ(radios->value, c.after) << c.name;
        EXPECT_EQ(radios->draws, c.draws) << c.name;
    }
}

TSItem* tenItems()
{
    TSItem* list = nullptr;
    for (const char* t : {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"})
        list = new TSItem(t, list);
    return list;
}

// A report marks item 7 while the operator's cursor stands on item 0. Radio
// buttons: the next Down starts from the mark and selects item 8 (PTY 7, then
// Down, is PTY 8). Check boxes keep the cursor, since the operator may be busy
// with another box: Down goes to item 1 and presses nothing.
TEST_F(SetClusterMark, TheNextArrowStartsFromAMarkedRadioButtonButCheckBoxesKeepTheirCursor)
{
    struct KeyCase {
        const char* name;
        TCluster* (*make)();
        ushort afterDown;
        int selAfterDown;
    };
    static const KeyCase cases[] = {
        {"radio buttons", [] { return static_cast<TCluster*>(new TRadioButtons(TRect(1, 1, 20, 6), tenItems())); },
         8, 8},
        {"check boxes", [] { return static_cast<TCluster*>(new TCheckBoxes(TRect(1, 1, 20, 6), tenItems())); },
         1u << 7, 1},
    };
    for (const KeyCase& c : cases) {
        TCluster* cluster = c.make();
        TDialog* d = new TDialog(TRect(0, 0, 30, 8), "Test");
        d->insert(cluster);
        TProgram::deskTop->insert(d);
        ASSERT_TRUE(cluster->getState(sfFocused)) << c.name;
        ASSERT_EQ(cluster->sel, 0) << c.name;
        setClusterMark(cluster, 7, true);
        TMemoryBackend::current()->pushKey(kbDown);
        app->run();
        EXPECT_EQ(cluster->value, c.afterDown) << c.name;
        EXPECT_EQ(cluster->sel, c.selAfterDown) << c.name;
    }
}

}  // namespace

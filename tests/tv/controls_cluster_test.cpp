// TCluster, TRadioButtons and TCheckBoxes: layout in columns, keyboard, mouse
// and data records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tv/controlsfixture.h"
#include "tv/tcheckboxes.h"
#include "tv/tradiobuttons.h"

namespace {

const char* const ptyNames[17] = {
    "NONE", "News", "Current affairs", "Information", "Sport", "Education", "Drama", "Culture", "Science",
    "Varied", "Pop", "Rock", "M.O.R. music", "Light classics", "Serious classics", "Other music", "Alarm",
};

TSItem* items(const std::vector<const char*>& texts)
{
    TSItem* list = nullptr;
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        list = new TSItem(*it, list);
    return list;
}

class ClusterTest : public ControlsTest {
protected:
    TRadioButtons* addPty()
    {
        auto* p = new TRadioButtons(TRect(2, 2, 46, 11), items({ptyNames, ptyNames + 17}));
        dialog->insert(p);
        return p;
    }
    // A selectable view that takes no keys, so that others' post-processing shows.
    TView* addBystander()
    {
        auto* v = new TView(TRect(50, 15, 52, 16));
        v->options |= ofSelectable;
        dialog->insert(v);
        return v;
    }
};

TEST_F(ClusterTest, SeventeenItemsInNineRowsMakeColumnsOfNineAndEight)
{
    TRadioButtons* p = addPty();
    EXPECT_EQ(p->column(0), 0);
    EXPECT_EQ(p->column(8), 0);
    EXPECT_EQ(p->column(9), 21) << "widest of the first column (\"Current affairs\") + 6";
    EXPECT_EQ(p->column(16), 21);
    EXPECT_EQ(p->row(16), 7);
    EXPECT_EQ(shown(2, 2, 44), pad(" (•) NONE", 21) + pad(" ( ) Varied", 23));
    EXPECT_EQ(shown(2, 4, 44), pad(" ( ) Current affairs", 21) + pad(" ( ) Rock", 23));
    EXPECT_EQ(shown(2, 9, 44), pad(" ( ) Culture", 21) + pad(" ( ) Alarm", 23));
    EXPECT_EQ(shown(2, 10, 44), pad(" ( ) Science", 44));
    EXPECT_EQ(p->dataSize(), 2);
    // The focused item is drawn in the selected colour.
    EXPECT_EQ(attrAt(3, 2), static_cast<uchar>(p->getColor(2)));
    EXPECT_EQ(attrAt(3, 3), static_cast<uchar>(p->getColor(1)));
}

TEST_F(ClusterTest, ArrowsMoveAcrossColumnsAndRadioButtonsFollowWithTheValue)
{
    TRadioButtons* p = addPty();
    struct Step {
        ushort key;
        int sel;
    };
    const Step steps[] = {
        {kbRight, 9}, {kbRight, 1}, {kbLeft, 9}, {kbLeft, 0}, {kbLeft, 8},
        {kbUp, 7}, {kbDown, 8}, {kbDown, 9}, {kbRight, 1}, {kbUp, 0}, {kbUp, 16},
        {kbDown, 0}, {kbCtrlX, 1}, {kbCtrlE, 0}, {kbCtrlD, 9}, {kbCtrlS, 0},
    };
    for (const Step& s : steps) {
        keys({s.key});
        EXPECT_EQ(p->sel, s.sel) << std::hex << s.key;
        EXPECT_EQ(p->value, s.sel) << "movedTo sets the value";
    }
    // Arrowing through to "Alarm" selects item 16.
    for (int i = 0; i < 16; ++i)
        be->pushKey(kbDown);
    run();
    EXPECT_EQ(p->value, 16);
    EXPECT_EQ(shown(23, 9, 10), " (•) Alarm");
    // The cursor stands in the marker of sel.
    TScreen::flush();
    EXPECT_EQ(be->cursor(), at(2 + 21 + 2, 2 + 7));
}

TEST_F(ClusterTest, ClickSelectsAndPressesAndDataRecordsAreTwoBytes)
{
    TRadioButtons* p = addPty();
    addBystander();
    click(2 + 21 + 3, 2 + 3);  // "M.O.R. music"
    EXPECT_EQ(dialog->current, p);
    EXPECT_EQ(p->sel, 12);
    EXPECT_EQ(p->value, 12);
    click(2 + 40, 2 + 8);  // right of the empty ninth row of the second column
    EXPECT_EQ(p->value, 12);

    ushort rec = 0xFFFF;
    p->getData(&rec);
    EXPECT_EQ(rec, 12);
    rec = 4;
    p->setData(&rec);
    EXPECT_EQ(p->value, 4);
    EXPECT_EQ(p->sel, 4) << "radio buttons move sel to the new value";
    EXPECT_EQ(shown(2, 6, 12), " (•) Sport  ");
}

TEST_F(ClusterTest, HotLettersSpaceAndPostProcess)
{
    auto* ms = new TRadioButtons(TRect(2, 12, 25, 13), items({"~M~usic", "~S~peech"}));
    dialog->insert(ms);
    EXPECT_EQ(shown(2, 12, 23), " (•) Music  ( ) Speech ");
    TView* other = addBystander();

    keys({kbAltS});
    EXPECT_EQ(dialog->current, ms);
    EXPECT_EQ(ms->value, 1);
    keys({keyCodeOfChar('m')});  // plain letter while focused
    EXPECT_EQ(ms->value, 0);

    other->select();
    keys({keyCodeOfChar('s')});  // plain letter in post-process
    EXPECT_EQ(dialog->current, ms);
    EXPECT_EQ(ms->value, 1);

    other->select();
    keys({kbSpace});
    EXPECT_EQ(ms->value, 1) << "Space presses only the focused cluster";
}

TEST_F(ClusterTest, CheckBoxesPressTogglesOneBit)
{
    auto* di = new TCheckBoxes(TRect(2, 2, 28, 6),
                               items({"Stereo (d0)", "Artifitial head (d1)", "Compressed (d2)", "Unused (d3)"}));
    dialog->insert(di);
    auto* tp = new TCheckBoxes(TRect(2, 8, 25, 9), items({"~T~raffic Programme"}));
    dialog->insert(tp);

    keys({kbAltT});
    EXPECT_EQ(tp->value, 1);
    EXPECT_EQ(shown(2, 8, 23), " [X] Traffic Programme ");
    keys({kbSpace});
    EXPECT_EQ(tp->value, 0);

    di->select();
    keys({kbSpace, kbDown, kbDown, kbSpace});
    EXPECT_EQ(di->value, 0x5);
    EXPECT_EQ(shown(2, 2, 26), pad(" [X] Stereo (d0)", 26));
    EXPECT_EQ(shown(2, 3, 26), pad(" [ ] Artifitial head (d1)", 26));
    EXPECT_EQ(shown(2, 4, 26), pad(" [X] Compressed (d2)", 26));
    click(4, 4);
    EXPECT_EQ(di->value, 0x1);
    keys({kbDown});
    EXPECT_EQ(di->value, 0x1) << "moving does not press check boxes";
}

TEST_F(ClusterTest, EmptyTextsMakeBareBoxesOnePerRow)
{
    auto* en = new TCheckBoxes(TRect(13, 4, 18, 12), items({"", "", "", "", "", "", "", ""}));
    dialog->insert(en);
    for (int y = 4; y < 12; ++y)
        EXPECT_EQ(shown(13, y, 5), " [ ] ");
    click(15, 7);
    EXPECT_EQ(en->value, 1u << 3);
    EXPECT_EQ(shown(13, 7, 5), " [X] ");
    ushort rec = 0x81;
    en->setData(&rec);
    EXPECT_EQ(shown(13, 4, 5), " [X] ");
    EXPECT_EQ(shown(13, 11, 5), " [X] ");
}

TEST_F(ClusterTest, DisabledItemsAreSkipped)
{
    auto* p = new TRadioButtons(TRect(2, 2, 20, 5), items({"A", "B", "C"}));
    dialog->insert(p);
    p->setButtonState(1u << 1, False);
    keys({kbDown});
    EXPECT_EQ(p->sel, 2);
    click(4, 3);
    EXPECT_EQ(p->value, 2) << "a disabled item does not press";
    p->setButtonState(0x7, False);
    EXPECT_FALSE(p->options & ofSelectable);
}

}  // namespace

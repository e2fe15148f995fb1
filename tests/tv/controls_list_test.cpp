// TListViewer and TScrollBar, TWindow::standardScrollBar, and the data records
// of dialogs built from the controls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tv/controlsfixture.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tlistviewer.h"
#include "tv/tradiobuttons.h"
#include "tv/tscrollbar.h"
#include "tv/tstatictext.h"

namespace {

// Items "i0", "i1", ...; counts focusItem calls and remembers the length asked for.
class CountingList : public TListViewer {
public:
    using TListViewer::TListViewer;
    void focusItem(short item) override
    {
        ++focusCalls;
        TListViewer::focusItem(item);
    }
    void getText(char* dest, short item, short maxLen) override
    {
        askedLen = maxLen;
        std::string s = "i" + std::to_string(item);
        std::strncpy(dest, s.c_str(), static_cast<std::size_t>(maxLen));
        dest[maxLen] = '\0';
    }
    int focusCalls = 0;
    int askedLen = -1;
};

// Records the broadcasts that reach it.
class Listener : public TView {
public:
    explicit Listener(const TRect& r) : TView(r) { eventMask |= evBroadcast; }
    void handleEvent(TEvent& event) override
    {
        if (event.what == evBroadcast)
            heard.push_back({event.message.command, event.message.infoPtr});
    }
    int count(ushort command, void* info) const
    {
        int n = 0;
        for (const auto& h : heard)
            n += h.first == command && h.second == info;
        return n;
    }
    std::vector<std::pair<ushort, void*>> heard;
};

class ListTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        listener = new Listener(TRect(0, 0, 0, 0));
        dialog->insert(listener);
        // As the AF lists: eight columns, the item bar laid out horizontally above.
        bar = new TScrollBar(TRect(11, 7, 58, 8));
        list = new CountingList(TRect(2, 8, 58, 12), 8, nullptr, bar);
        dialog->insert(list);
        dialog->insert(bar);
        open();
    }
    CountingList* list = nullptr;
    TScrollBar* bar = nullptr;
    Listener* listener = nullptr;
};

TEST_F(ListTest, ItemsRunColumnByColumnDividedByLines)
{
    list->setRange(10);
    list->drawView();
    // 56 columns / 8 + 1 = 8 cells per column.
    EXPECT_EQ(list->askedLen, 8);
    EXPECT_EQ(shown(2, 8, 25), " i0    │ i4    │ i8    │ ");
    EXPECT_EQ(shown(2, 11, 25), " i3    │ i7    │       │ ");
    EXPECT_EQ(attrAt(3, 8), static_cast<uchar>(list->getColor(3))) << "the focused item";
    EXPECT_EQ(attrAt(11, 8), static_cast<uchar>(list->getColor(1)));
    EXPECT_EQ(attrAt(9, 8), static_cast<uchar>(list->getColor(5))) << "the divider";
    // The item bar steps by a column and pages by a screenful.
    EXPECT_EQ(bar->arStep, 4);
    EXPECT_EQ(bar->pgStep, 32);
    EXPECT_EQ(bar->maxVal, 9);
}

TEST_F(ListTest, FocusItemRunsTwiceThroughTheScrollBar)
{
    list->setRange(40);
    struct Step {
        ushort key;
        short focused;
        int calls;  // focusItem calls for the key
    };
    const Step steps[] = {
        {kbDown, 1, 2},     {kbRight, 5, 2},     {kbLeft, 1, 2},     {kbUp, 0, 2},
        {kbUp, 0, 1},       // no move: the bar does not change, no second call
        {kbPgDn, 32, 2},    {kbCtrlPgDn, 39, 2}, {kbHome, 8, 2},     {kbEnd, 39, 2},
        {kbCtrlPgUp, 0, 2}, {kbCtrlX, 1, 2},     {kbCtrlD, 5, 2},
    };
    for (const Step& s : steps) {
        list->focusCalls = 0;
        keys({s.key});
        EXPECT_EQ(list->focused, s.focused) << std::hex << s.key;
        EXPECT_EQ(list->focusCalls, s.calls) << std::hex << s.key;
        EXPECT_EQ(bar->value, s.focused);
    }
    keys({kbCtrlPgDn});
    EXPECT_EQ(list->topItem, 8) << "the last item's column is the last one shown";
    EXPECT_EQ(shown(2, 8, 9), " i8    │ ");
    // Moving the bar moves the focus.
    list->focusCalls = 0;
    bar->setValue(2);
    EXPECT_EQ(list->focused, 2);
    EXPECT_EQ(list->topItem, 0);
    EXPECT_EQ(list->focusCalls, 1) << "the bar is already there: no second round";
}

TEST_F(ListTest, SetRangeClampsTheFocus)
{
    list->setRange(10);
    list->focusItemNum(9);
    list->setRange(5);
    EXPECT_EQ(list->focused, 4);
    EXPECT_EQ(bar->value, 4);
    EXPECT_EQ(bar->maxVal, 4);
    list->setRange(0);
    EXPECT_EQ(list->focused, 0);
    list->drawView();
    EXPECT_EQ(shown(2, 8, 9), " <empty│ ") << "the divider takes the last cell of a column";
    list->focusCalls = 0;
    list->focusItemNum(3);
    EXPECT_EQ(list->focusCalls, 0) << "an empty list has nothing to focus";
}

TEST_F(ListTest, MouseFocusesDragsAndDoubleClickSelects)
{
    list->setRange(20);
    click(2 + 8 + 3, 8 + 2);  // second column, third row
    EXPECT_EQ(list->focused, 6);
    EXPECT_EQ(listener->count(cmListItemSelected, list), 0);

    be->drag(at(3, 8), at(2 + 16 + 1, 8 + 3));
    run();
    EXPECT_EQ(list->focused, 11);

    click(3, 9, meDoubleClick);
    EXPECT_EQ(list->focused, 1);
    EXPECT_EQ(listener->count(cmListItemSelected, list), 1);
    keys({kbSpace});
    EXPECT_EQ(listener->count(cmListItemSelected, list), 2) << "Space selects too";
}

TEST_F(ListTest, ScrollBarsShowOnlyWhileTheListIsActive)
{
    EXPECT_TRUE(bar->state & sfVisible);
    auto* front = new TDialog(TRect(30, 15, 50, 20), "Front");
    app->deskTop->insert(front);
    EXPECT_FALSE(bar->state & sfVisible);
    front->close();
    EXPECT_TRUE(bar->state & sfVisible);
}

// ---------------------------------------------------------------- TScrollBar

class ScrollBarTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        listener = new Listener(TRect(0, 0, 0, 0));
        dialog->insert(listener);
        bar = new TScrollBar(TRect(2, 2, 12, 3));
        dialog->insert(bar);
        open();
    }
    TScrollBar* bar = nullptr;
    Listener* listener = nullptr;
};

TEST_F(ScrollBarTest, EveryChangeOfValueIsBroadcastAndParamsAreClamped)
{
    EXPECT_EQ(shown(2, 2, 10), "◄▓▓▓▓▓▓▓▓►") << "an empty range shows no thumb";
    bar->setParams(0, 0, 8, 4, 1);
    EXPECT_EQ(listener->count(cmScrollBarChanged, bar), 0) << "only the range changed";
    EXPECT_EQ(shown(2, 2, 10), "◄■▒▒▒▒▒▒▒►");
    bar->setValue(8);
    EXPECT_EQ(listener->count(cmScrollBarChanged, bar), 1);
    EXPECT_EQ(shown(2, 2, 10), "◄▒▒▒▒▒▒▒■►");
    bar->setValue(8);
    bar->setValue(20);
    EXPECT_EQ(bar->value, 8);
    EXPECT_EQ(listener->count(cmScrollBarChanged, bar), 1);
    bar->setRange(0, 3);
    EXPECT_EQ(bar->value, 3);
    EXPECT_EQ(listener->count(cmScrollBarChanged, bar), 2);
    bar->setParams(5, 10, 2, 1, 1);
    EXPECT_EQ(bar->minVal, 10);
    EXPECT_EQ(bar->maxVal, 10);
    EXPECT_EQ(bar->value, 10);
}

TEST_F(ScrollBarTest, MouseStepsByArrowAndPageAndDragsTheThumb)
{
    bar->setParams(4, 0, 8, 3, 1);
    struct Step {
        int x;
        int value;
    };
    const Step steps[] = {{11, 5}, {2, 4}, {10, 7}, {3, 4}};
    for (const Step& s : steps) {
        click(s.x, 2);
        EXPECT_EQ(bar->value, s.value) << "click at " << s.x;
    }
    EXPECT_EQ(listener->count(cmScrollBarClicked, bar), 4);
    const int thumb = 2 + bar->getPos();
    be->drag(at(thumb, 2), at(10, 2));
    run();
    EXPECT_EQ(bar->value, 8);

    auto* v = new TScrollBar(TRect(20, 2, 21, 7));
    dialog->insert(v);
    v->setParams(0, 0, 2, 1, 1);
    EXPECT_EQ(shown(20, 2, 1) + shown(20, 3, 1) + shown(20, 4, 1) + shown(20, 5, 1) + shown(20, 6, 1), "▲■▒▒▼");
    click(20, 6);
    EXPECT_EQ(v->value, 1);
}

TEST_F(ScrollBarTest, StandardScrollBarsSitOnTheFrameAndTakeKeysInPostProcess)
{
    auto* w = new TWindow(TRect(0, 0, 30, 10), "W", wnNoNumber);
    app->deskTop->insert(w);
    TScrollBar* h = w->standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TScrollBar* v = w->standardScrollBar(sbVertical);
    EXPECT_EQ(h->getBounds(), TRect(2, 9, 28, 10));
    EXPECT_EQ(v->getBounds(), TRect(29, 1, 30, 9));
    EXPECT_TRUE(h->options & ofPostProcess);
    EXPECT_FALSE(v->options & ofPostProcess);
    h->setParams(0, 0, 50, 10, 1);
    v->setParams(0, 0, 50, 10, 1);
    const ushort steps[] = {kbRight, kbCtrlRight, kbLeft, kbEnd, kbHome, kbCtrlD};
    const int values[] = {1, 11, 10, 50, 0, 1};
    for (int i = 0; i < 6; ++i) {
        keys({steps[i]});
        EXPECT_EQ(h->value, values[i]) << i;
    }
    keys({kbDown, kbPgDn});
    EXPECT_EQ(v->value, 0) << "a bar without sbHandleKeyboard takes no keys";
}

// ---------------------------------------------------------------- data records

TEST_F(ControlsTest, GroupDataRecordsWalkTheControlsInInsertionOrder)
{
    // As the radio text dialog: two 65-byte texts and the flag.
    auto* a = new TInputLine(TRect(8, 1, 54, 2), 65);
    dialog->insert(a);
    dialog->insert(new TLabel(TRect(1, 1, 8, 2), "Text~A~", a));
    dialog->insert(new TStaticText(TRect(9, 2, 53, 3), "readout"));
    auto* b = new TInputLine(TRect(8, 4, 54, 5), 65);
    dialog->insert(b);
    auto* flag = new TRadioButtons(TRect(19, 8, 33, 9), new TSItem("A", new TSItem("B", nullptr)));
    dialog->insert(flag);
    dialog->insert(new TButton(TRect(46, 8, 58, 10), "~S~end", 113, bfDefault));
    EXPECT_EQ(dialog->dataSize(), 132);

    struct {
        char textA[65];
        char textB[65];
        ushort flag;
    } rec;
    static_assert(sizeof rec == 132);
    std::memset(&rec, 0, sizeof rec);
    std::strcpy(rec.textA, "HELLO");
    std::memset(rec.textB, 'B', 64);  // 64 characters and the terminator
    rec.flag = 1;
    dialog->setData(&rec);
    EXPECT_STREQ(a->data, "HELLO");
    EXPECT_EQ(std::strlen(b->data), 64u);
    EXPECT_EQ(flag->value, 1);

    decltype(rec) out;
    std::memset(&out, 0x55, sizeof out);
    dialog->getData(&out);
    EXPECT_EQ(std::memcmp(&out, &rec, sizeof rec), 0);

    // Check boxes add two bytes, list viewers nothing.
    dialog->insert(new TCheckBoxes(TRect(2, 12, 20, 13), new TSItem("x", nullptr)));
    dialog->insert(new TListViewer(TRect(2, 14, 20, 16), 1, nullptr, nullptr));
    EXPECT_EQ(dialog->dataSize(), 134);
}

}  // namespace

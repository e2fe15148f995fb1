// TInputLine, TLabel and THistory on the in-memory backend, driven through the
// real event loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tv/controlsfixture.h"
#include "tv/thistory.h"
#include "tv/thistorylist.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"

namespace {

class InputLineTest : public ControlsTest {
protected:
    TInputLine* addLine(const TRect& r, int size)
    {
        auto* p = new TInputLine(r, size);
        dialog->insert(p);
        return p;
    }
    void setText(TInputLine* p, const char* s) { p->setData(const_cast<char*>(s)); }
};

TEST_F(InputLineTest, SizeArgumentIsTheBufferTypingStopsAtMaxLen)
{
    TInputLine* p = addLine(TRect(2, 2, 12, 3), 6);
    EXPECT_EQ(p->maxLen, 5);
    EXPECT_EQ(p->dataSize(), 6);
    EXPECT_EQ(p->eventMask & evBroadcast, 0) << "a plain input line takes no broadcasts";
    type("abcdefg");
    EXPECT_STREQ(p->data, "abcde");
    EXPECT_EQ(p->curPos, 5);
    char rec[6];
    std::memset(rec, 'x', sizeof rec);
    p->getData(rec);
    EXPECT_EQ(std::string(rec, 6), std::string("abcde\0", 6));
    EXPECT_EQ(shown(2, 2, 10), " abcde    ");
}

TEST_F(InputLineTest, SetDataCutsAtMaxLenSelectsAllAndTypingReplacesTheSelection)
{
    TInputLine* p = addLine(TRect(2, 2, 12, 3), 6);
    setText(p, "HELLOWORLD");
    open();
    EXPECT_STREQ(p->data, "HELLO");
    EXPECT_EQ(p->selStart, 0);
    EXPECT_EQ(p->selEnd, 5);
    EXPECT_EQ(p->curPos, 5);
    // The selection shows in the selected colour.
    EXPECT_EQ(attrAt(3, 2), static_cast<uchar>(p->getColor(3)));
    EXPECT_EQ(attrAt(8, 2), static_cast<uchar>(p->getColor(2)));
    type("xy");
    EXPECT_STREQ(p->data, "xy");
    EXPECT_EQ(p->selStart, p->selEnd);
    // An empty record empties the line.
    setText(p, "");
    EXPECT_STREQ(p->data, "");
}

TEST_F(InputLineTest, EditingKeys)
{
    const ushort X = keyCodeOfChar('X');
    const ushort Y = keyCodeOfChar('Y');
    struct Case {
        const char* start;
        std::vector<ushort> keys;
        const char* text;
        int curPos;
    };
    const Case cases[] = {
        {"abcdef", {kbLeft, kbLeft, kbBack}, "abcef", 3},
        {"abcdef", {kbHome, kbDel}, "bcdef", 0},
        {"abcdef", {kbHome, kbRight, X}, "aXbcdef", 2},
        {"abcdef", {kbCtrlS, kbCtrlS, X}, "abcdXef", 5},
        {"abcdef", {kbHome, kbCtrlD, X}, "aXbcdef", 2},
        {"abcdef", {kbEnd, kbRight, X}, "abcdefX", 7},
        {"abcdef", {kbHome, kbLeft, kbBack}, "abcdef", 0},
        {"abcdef", {kbCtrlY}, "", 0},
        {"abcdef", {kbBack}, "", 0},                       // the selection goes
        {"abcdef", {kbDel}, "", 0},
        {"abcdef", {kbIns, kbHome, X, Y}, "XYcdef", 2},    // overwrite
        {"abcdef", {kbIns, kbEnd, X}, "abcdefX", 7},       // overwrite at the end appends
        {"abc def", {kbEnd, kbCtrlLeft, X}, "abc Xdef", 5},
        {"abc def", {kbHome, kbCtrlRight, X}, "abc Xdef", 5},
        {"abcdefghij", {kbHome, X}, "abcdefghij", 0},      // full: nothing fits
        {"abcdefghij", {kbIns, kbHome, X}, "Xbcdefghij", 1},  // but overwrite does
    };
    TInputLine* p = addLine(TRect(2, 2, 20, 3), 11);
    for (const Case& c : cases) {
        setText(p, c.start);
        if (p->state & sfCursorIns)
            p->setState(sfCursorIns, False);
        for (ushort k : c.keys)
            be->pushKey(k);
        run();
        EXPECT_STREQ(p->data, c.text) << c.start << " with " << c.keys.size() << " keys";
        EXPECT_EQ(p->curPos, c.curPos) << c.text;
    }
    p->setState(sfCursorIns, False);
    keys({kbIns});
    EXPECT_TRUE(p->state & sfCursorIns) << "Ins toggles to overwrite (block cursor)";
}

TEST_F(InputLineTest, DerivedLinesMayLowerMaxLenButNeverPassTheBuffer)
{
    TInputLine* p = addLine(TRect(2, 2, 20, 3), 11);
    p->maxLen = 3;
    EXPECT_EQ(p->dataSize(), 4);
    type("12345");
    EXPECT_STREQ(p->data, "123");
    p->maxLen = 100;
    EXPECT_EQ(p->dataSize(), 11);
    setText(p, "abcdefghijklmnop");
    EXPECT_STREQ(p->data, "abcdefghij");
    type("Z");  // replaces the selection
    type("0123456789xyz");
    EXPECT_EQ(std::strlen(p->data), 10u);
}

TEST_F(InputLineTest, KeysItDoesNotUseGoOnToTheWindow)
{
    TInputLine* p = addLine(TRect(2, 2, 12, 3), 6);
    for (ushort k : {kbUp, kbDown, kbF2, kbAltX, kbTab, kbEnter}) {
        TEvent e;
        e.what = evKeyDown;
        e.keyDown.keyCode = k;
        e.keyDown.controlKeyState = 0;
        p->handleEvent(e);
        EXPECT_EQ(e.what, evKeyDown) << std::hex << k;
    }
}

TEST_F(InputLineTest, WideTextScrollsWithArrowsAtTheEndsThatHaveMore)
{
    TInputLine* p = addLine(TRect(2, 2, 12, 3), 21);
    type("abcdefghijklmno");
    EXPECT_EQ(p->firstPos, 7);
    EXPECT_EQ(shown(2, 2, 10), "◄hijklmno ");
    EXPECT_EQ(attrAt(2, 2), static_cast<uchar>(p->getColor(4)));
    keys({kbHome});
    EXPECT_EQ(p->firstPos, 0);
    EXPECT_EQ(shown(2, 2, 10), " abcdefgh►");
    keys({kbEnd, kbLeft, kbLeft, kbLeft, kbLeft, kbLeft, kbLeft, kbLeft, kbLeft, kbLeft});
    EXPECT_EQ(p->curPos, 6);
    EXPECT_EQ(p->firstPos, 6);
    EXPECT_EQ(shown(2, 2, 10), "◄ghijklmn►");
    // The cursor stands on the text column of curPos.
    TScreen::flush();
    EXPECT_EQ(be->cursor().x, at(3, 2).x);
}

TEST_F(InputLineTest, MouseClickPositionsDragSelectsDoubleClickSelectsAll)
{
    TInputLine* p = addLine(TRect(2, 2, 12, 3), 11);
    setText(p, "abcdef");
    click(2 + 1 + 3, 2);
    EXPECT_EQ(p->curPos, 3);
    EXPECT_EQ(p->selStart, p->selEnd);
    click(2 + 9, 2 - 0);  // on the right end: beyond the text
    EXPECT_EQ(p->curPos, 6);

    be->drag(at(2 + 1 + 1, 2), at(2 + 1 + 4, 2));
    run();
    EXPECT_EQ(p->selStart, 1);
    EXPECT_EQ(p->selEnd, 4);
    type("Z");
    EXPECT_STREQ(p->data, "aZef");

    click(2 + 2, 2, meDoubleClick);
    EXPECT_EQ(p->selStart, 0);
    EXPECT_EQ(p->selEnd, 4);
}

TEST_F(InputLineTest, GainingTheSelectionSelectsAll)
{
    TInputLine* a = addLine(TRect(2, 2, 12, 3), 11);
    TInputLine* b = addLine(TRect(2, 4, 12, 5), 11);
    type("hello");
    EXPECT_STREQ(b->data, "hello");
    keys({kbTab});
    EXPECT_EQ(dialog->current, a);
    keys({kbTab});
    EXPECT_EQ(dialog->current, b);
    EXPECT_EQ(b->selStart, 0);
    EXPECT_EQ(b->selEnd, 5);
    EXPECT_EQ(b->curPos, 5);
}

// ---------------------------------------------------------------- TLabel

class LabelTest : public InputLineTest {
protected:
    void SetUp() override
    {
        InputLineTest::SetUp();
        name = addLine(TRect(10, 2, 20, 3), 9);
        label = new TLabel(TRect(2, 2, 10, 3), "~N~ame", name);
        dialog->insert(label);
        other = new TView(TRect(2, 5, 10, 6));  // takes the focus but no keys
        other->options |= ofSelectable;
        dialog->insert(other);
    }
    TInputLine* name = nullptr;
    TLabel* label = nullptr;
    TView* other = nullptr;
};

TEST_F(LabelTest, HotLetterAndClickFocusTheLinkAndTheLabelLightsUp)
{
    EXPECT_TRUE(label->eventMask & evBroadcast);
    EXPECT_EQ(dialog->current, other);
    EXPECT_EQ(shown(2, 2, 8), " Name   ");
    EXPECT_EQ(attrAt(3, 2), static_cast<uchar>(label->getColor(0x0301) >> 8)) << "hot letter";
    EXPECT_FALSE(label->light);

    keys({kbAltN});
    EXPECT_EQ(dialog->current, name);
    EXPECT_TRUE(label->light);
    EXPECT_EQ(attrAt(4, 2), static_cast<uchar>(label->getColor(2)));

    other->select();
    EXPECT_FALSE(label->light);
    EXPECT_EQ(attrAt(4, 2), static_cast<uchar>(label->getColor(1)));

    type("n");  // nobody focused takes it: the label's post-processing does
    EXPECT_EQ(dialog->current, name);
    EXPECT_STREQ(name->data, "") << "the letter only moved the focus";

    type("n");  // now the focused line takes it as text
    EXPECT_STREQ(name->data, "n");

    other->select();
    click(4, 2);
    EXPECT_EQ(dialog->current, name);
}

TEST_F(LabelTest, LightGoesOutWhenTheWindowIsDeactivated)
{
    keys({kbAltN});
    ASSERT_TRUE(label->light);
    auto* front = new TDialog(TRect(30, 5, 50, 12), "Front");
    app->deskTop->insert(front);
    EXPECT_FALSE(name->state & sfFocused);
    EXPECT_FALSE(label->light) << "cmReleasedFocus reached the label";
    front->close();
    EXPECT_TRUE(label->light);
}

// ---------------------------------------------------------------- history

class HistoryTest : public InputLineTest {
protected:
    void SetUp() override
    {
        InputLineTest::SetUp();
        clearHistory();
    }
    void TearDown() override
    {
        clearHistory();
        InputLineTest::TearDown();
    }
    std::vector<std::string> list(uchar id)
    {
        std::vector<std::string> v;
        for (int i = 0; i < historyCount(id); ++i)
            v.push_back(historyStr(id, i));
        return v;
    }
};

TEST_F(HistoryTest, ListsAreNewestFirstWithoutDuplicatesAndBounded)
{
    historyAdd(100, "one");
    historyAdd(100, "two");
    historyAdd(7, "other list");
    historyAdd(100, "");
    historyAdd(100, "one");
    EXPECT_EQ(list(100), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(list(7), (std::vector<std::string>{"other list"}));
    EXPECT_EQ(historyStr(100, 2), nullptr);
    EXPECT_EQ(historyStr(100, -1), nullptr);

    // 100 texts of 20 characters cannot all stay: the oldest go first.
    for (int i = 0; i < 100; ++i) {
        std::string s = "entry " + std::to_string(i) + std::string(20, '.');
        historyAdd(100, s.substr(0, 20).c_str());
    }
    int bytes = 0;
    for (uchar id : {uchar(7), uchar(100)})
        for (const std::string& s : list(id))
            bytes += static_cast<int>(s.size()) + 3;
    EXPECT_LE(bytes, historySize);
    EXPECT_EQ(list(7).size(), 0u) << "the oldest entry of all went";
    EXPECT_EQ(std::string(historyStr(100, 0)), std::string("entry 99") + std::string(12, '.'));
    EXPECT_GT(historyCount(100), 30);
}

TEST_F(HistoryTest, RecordsOnRecordHistoryAndWhenTheLinkLosesTheFocus)
{
    TInputLine* other = addLine(TRect(2, 5, 20, 6), 9);
    TInputLine* text = addLine(TRect(2, 2, 20, 3), 44);
    auto* h = new THistory(TRect(20, 2, 23, 3), text, 100);
    dialog->insert(h);
    EXPECT_TRUE(h->eventMask & evBroadcast);
    EXPECT_EQ(shown(20, 2, 3), "▐↓▌");

    type("GOOD MORNING");
    TEvent e = broadcast(cmRecordHistory);
    dialog->handleEvent(e);
    EXPECT_EQ(list(100), (std::vector<std::string>{"GOOD MORNING"}));

    keys({kbCtrlY});
    type("NEWS");
    keys({kbTab});  // to the other line: the link loses the focus
    EXPECT_NE(dialog->current, text);
    EXPECT_EQ(list(100), (std::vector<std::string>{"NEWS", "GOOD MORNING"}));

    other->select();
    type("elsewhere");
    e = broadcast(cmReleasedFocus, other);
    dialog->handleEvent(e);
    EXPECT_EQ(historyCount(100), 2) << "only its own link's focus counts";
}

TEST_F(HistoryTest, DownOnTheLinkOpensTheListAndEnterTakesTheEntry)
{
    historyAdd(100, "OLDER");
    TInputLine* text = addLine(TRect(2, 2, 20, 3), 9);
    dialog->insert(new THistory(TRect(20, 2, 23, 3), text, 100));
    type("NOW");

    std::vector<std::string> seen;
    be->pushKey(kbDown);
    be->onDrained = [&](TMemoryBackend& m) {
        m.onDrained = nullptr;
        // The list window below the link: the newest entry first, the one
        // before it focused.
        for (int y = 1; y <= 4; ++y)
            seen.push_back(shown(2, y, 8));
        m.pushKey(kbEnter);
    };
    run();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], " NOW    ");
    EXPECT_EQ(seen[2], " OLDER  ");
    EXPECT_STREQ(text->data, "OLDER");
    EXPECT_EQ(text->selStart, 0);
    EXPECT_EQ(text->selEnd, 5);
    EXPECT_EQ(dialog->current, text);
    EXPECT_EQ(list(100), (std::vector<std::string>{"NOW", "OLDER"}));
}

TEST_F(HistoryTest, EscapeLeavesTheLineAloneAndLongEntriesAreCutToMaxLen)
{
    historyAdd(100, "A VERY LONG ENTRY");
    TInputLine* text = addLine(TRect(2, 2, 20, 3), 9);
    auto* h = new THistory(TRect(20, 2, 23, 3), text, 100);
    dialog->insert(h);
    type("X");
    be->pushMouse(evMouseDown, at(21, 2));
    be->pushMouse(evMouseUp, at(21, 2));
    be->pushKey(kbEsc);
    run();
    EXPECT_STREQ(text->data, "X");

    be->pushKey(kbDown);
    be->pushKey(kbEnter);
    run();
    EXPECT_STREQ(text->data, "A VERY L");
}

}  // namespace

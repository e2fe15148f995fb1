// TextOutView and OnOffIndicator, drawn inside a dialog on the in-memory screen.
#include <gtest/gtest.h>

#include <iomanip>
#include <string>

#include "tests/tv/tvfixture.h"
#include "tv/tdialog.h"
#include "views/onoffindicator.h"
#include "views/textoutview.h"

namespace {

// A dialog at the desktop's top left: its point (x, y) is screen (x, y + 1).
class ReadoutTest : public TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        dialog = new TDialog(TRect(0, 0, 40, 8), "Readouts");
        app->deskTop->insert(dialog);
    }
    std::string at(int x, int y, int len) { return text(x, y + 1, len); }
    TDialog* dialog = nullptr;
};

struct TextCase {
    const char* name;
    void (*write)(TextOutView&);
    const char* shown;   // the 9 columns of a width-10 view
};

const TextCase textCases[] = {
    {"nothing written", [](TextOutView&) {}, "         "},
    {"text and number", [](TextOutView& v) { v << "req:" << 12; }, "req:12   "},
    {"ten characters keep nine", [](TextOutView& v) { v << "0123456789"; }, "012345678"},
    {"two insertions in a row", [](TextOutView& v) { v << "ab"; v << "cd"; }, "abcd     "},
    {"hexadecimal", [](TextOutView& v) { v << std::hex << 0xD3C2u; }, "d3c2     "},
    {"fill and field width", [](TextOutView& v) { v << std::setfill('0') << std::setw(2) << 7 << ':' << 5; }, "07:5     "},
    {"far more than the buffer", [](TextOutView& v) { v << std::string(300, 'x') << 123456789; }, "xxxxxxxxx"},
    {"a written NUL shows as a blank", [](TextOutView& v) { v << 'a' << '\0' << 'b'; }, "a b      "},
};

TEST_F(ReadoutTest, TextOutViewShowsWhatWasWrittenSinceTheLastUpdate)
{
    auto* v = new TextOutView(2, 1, 10, 30);
    dialog->insert(v);
    EXPECT_EQ(v->size.x, 9);
    EXPECT_EQ(at(1, 1, 12), " " + std::string(9, ' ') + "  ") << "blank after construction";
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.name);
        *v << "stale text";   // an earlier, longer text must not show through
        v->update();
        c.write(*v);
        v->update();
        EXPECT_EQ(at(2, 1, 9), c.shown);
        EXPECT_EQ(at(11, 1, 1), " ") << "nothing drawn beyond the view";
        EXPECT_TRUE(v->good()) << "ready for the next text";
    }
}

TEST_F(ReadoutTest, TextOutViewStartsEachTextAtColumnZeroAndRecoversFromOverflow)
{
    auto* v = new TextOutView(2, 1, 10, 30);
    dialog->insert(v);
    *v << "req:" << 12;
    v->update();
    *v << "ok";
    v->update();
    EXPECT_EQ(at(2, 1, 9), "ok       ");

    // A counter that keeps growing past the width, update after update.
    for (int i = 0; i < 1000; ++i) {
        *v << "count:" << 1000000 + i << " and more";
        v->update();
    }
    EXPECT_EQ(at(2, 1, 9), "count:100");
    *v << 42;
    v->update();
    EXPECT_EQ(at(2, 1, 9), "42       ");
}

TEST_F(ReadoutTest, TextOutViewRedrawsOnlyAChangedText)
{
    auto* v = new TextOutView(2, 1, 10, 30);
    dialog->insert(v);
    *v << "req:" << 12;
    v->update();
    TScreen::flush();
    // A mark in the screen buffer under the view: a redraw would overwrite it.
    TScreen::cell(7, 2)->ch = '#';
    *v << "req:" << 12;
    v->update();
    EXPECT_EQ(TScreen::cell(7, 2)->ch, '#') << "the same text again is not drawn";
    *v << "req:" << 12 << "  ";   // trailing blanks: the same line
    v->update();
    EXPECT_EQ(TScreen::cell(7, 2)->ch, '#');
    *v << "req:" << 13;
    v->update();
    EXPECT_EQ(at(2, 1, 9), "req:13   ");
}

TEST_F(ReadoutTest, TextOutViewDrawsInItsColourAndSurvivesDegenerateWidths)
{
    auto* v = new TextOutView(2, 1, 10, 30);
    dialog->insert(v);
    *v << "x";
    v->update();
    EXPECT_EQ(attr(2, 2), attr(10, 2)) << "text and padding in one colour";
    EXPECT_EQ(attr(2, 2), v->mapColor(30));

    auto* one = new TextOutView(2, 3, 1, 30);   // no columns at all
    auto* zero = new TextOutView(2, 4, 0, 30);  // taken as width 1
    dialog->insert(one);
    dialog->insert(zero);
    *one << "abc";
    one->update();
    *zero << "abc";
    zero->update();
    EXPECT_EQ(one->size.x, 0);
    EXPECT_EQ(zero->width, 1);
    EXPECT_EQ(at(2, 3, 3), "   ");
}

TEST_F(ReadoutTest, OnOffIndicatorShowsStarsUntilARowIsSet)
{
    auto* ind = new OnOffIndicator(5, 2, 4, 3, 30);
    dialog->insert(ind);
    EXPECT_EQ(ind->size.x, 3);
    EXPECT_EQ(ind->size.y, 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(at(5, 2 + r, 3), "***") << "row " << r;

    ind->rows[2] = ind->offText;
    ind->drawView();
    EXPECT_EQ(at(5, 4, 3), "Off");
    ind->rows[2] = ind->onText;
    ind->drawView();
    EXPECT_EQ(at(5, 4, 4), "On  ") << "\"On \" covers \"Off\" completely";
    EXPECT_EQ(at(5, 2, 3), "***");
    EXPECT_EQ(at(5, 3, 3), "***");
    EXPECT_EQ(at(5, 5, 3), "***");
    EXPECT_STREQ(ind->starsText, "***");
}

TEST_F(ReadoutTest, IndicatorTextsAreSharedAndAShortOrMissingTextLeavesNoRemains)
{
    auto* a = new OnOffIndicator(5, 2, 1, 3, 30);
    auto* b = new OnOffIndicator(10, 2, 1, 3, 30);
    dialog->insert(a);
    dialog->insert(b);
    EXPECT_EQ(a->onText, b->onText);
    EXPECT_EQ(a->offText, b->offText);
    a->rows[0] = "X";
    a->drawView();
    EXPECT_EQ(at(5, 2, 3), "X  ");
    a->rows[0] = nullptr;
    a->drawView();
    EXPECT_EQ(at(5, 2, 3), "   ");
}

}  // namespace

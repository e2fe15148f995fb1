// Key codes, draw buffers, drawn rows, command sets and palette mapping.
#include <gtest/gtest.h>

#include <cctype>
#include <tuple>
#include <vector>

#include "tests/tv/tvfixture.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tdrawnrows.h"
#include "tv/tkeys.h"
#include "tv/tstatictext.h"

namespace {

TEST(Keys, TypedCharactersCarryTheirScanCodes)
{
    struct Case { uchar c; ushort code; } const cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'x', 0x2D78}, {'1', 0x0231}, {'!', 0x0221}, {' ', kbSpace},
        {'\r', kbEnter}, {27, kbEsc}, {9, kbTab}, {8, kbBack}, {0x13, kbCtrlS}, {0x84, 0x0084},
    };
    for (const Case& k : cases)
        EXPECT_EQ(keyCodeOfChar(k.c), k.code) << "char " << int(k.c);
}

TEST(Keys, AltLettersAndDigitsBothWays)
{
    struct Case { char c; ushort code; } const cases[] = {
        {'X', kbAltX}, {'I', kbAltI}, {'R', kbAltR}, {'1', kbAlt1}, {'9', kbAlt9}, {'0', kbAlt0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(getAltChar(k.code), k.c);
        EXPECT_EQ(getAltCode(k.c), k.code);
        EXPECT_EQ(getAltCode(static_cast<char>(std::tolower(k.c))), k.code);
    }
    EXPECT_EQ(getAltChar(0x1E61), 0) << "a plain 'a' is no Alt key";
    EXPECT_EQ(getAltChar(kbF10), 0);
}

TEST(Keys, WordStarControlKeysActAsArrows)
{
    EXPECT_EQ(ctrlToArrow(kbCtrlE), kbUp);
    EXPECT_EQ(ctrlToArrow(kbCtrlX), kbDown);
    EXPECT_EQ(ctrlToArrow(kbCtrlS), kbLeft);
    EXPECT_EQ(ctrlToArrow(kbCtrlD), kbRight);
    EXPECT_EQ(ctrlToArrow(0x0005), kbUp) << "a terminal that gives no scan code";
    EXPECT_EQ(ctrlToArrow(0x1E61), 0x1E61);
    EXPECT_EQ(ctrlToArrow(kbEnter), kbEnter);
}

TEST(DrawBuffer, CStrTogglesHotAttributeAndClipsAtTheEnd)
{
    TDrawBuffer b;
    b.moveChar(0, ' ', 0x07, maxViewWidth);
    b.moveCStr(1, "~A~lt-X", 0x7470);
    EXPECT_EQ(b.data[1].ch, 'A');
    EXPECT_EQ(b.data[1].attr, 0x74);
    EXPECT_EQ(b.data[2].ch, 'l');
    EXPECT_EQ(b.data[2].attr, 0x70);
    EXPECT_EQ(cstrlen("~A~lt-X"), 5);
    b.moveStr(maxViewWidth - 2, "xyz", 0x1F);  // must not write past the end
    EXPECT_EQ(b.data[maxViewWidth - 1].ch, 'y');
    b.moveChar(-3, 'q', 0, 5);
    EXPECT_EQ(b.data[0].ch, 'q');
    EXPECT_EQ(b.data[1].ch, 'q');
    EXPECT_EQ(b.data[2].ch, 'l');
    EXPECT_EQ(b.data[0].attr, 0x07) << "attribute 0 keeps the attribute";
}

using Spans = std::vector<std::tuple<int, int, int>>;  // y, from, to

Spans spansOf(const TDrawnRows& d)
{
    Spans s;
    for (const TDrawnRows::Span& x : d.spans())
        s.emplace_back(x.y, x.from, x.to);
    return s;
}

TEST(DrawnRows, ARowKeepsOneSpanFromItsFirstToItsLastCellWritten)
{
    TDrawnRows d;
    d.resize(10);
    EXPECT_TRUE(d.all()) << "a fresh frame is drawn all over";
    d.clear();
    EXPECT_TRUE(d.empty());
    d.mark(7, 10, 14);
    d.mark(2, 5, 6);
    d.mark(7, 30, 31);   // widens row 7 over the gap
    d.mark(7, 12, 13);   // inside: no change
    d.mark(2, 0, 1);
    for (auto [y, from, to] : {std::tuple{-1, 0, 5}, {10, 0, 5}, {3, 4, 4}, {3, 6, 2}})
        d.mark(y, from, to);  // outside the frame, or empty: nothing
    EXPECT_EQ(spansOf(d), (Spans{{7, 10, 31}, {2, 0, 6}})) << "in the order first marked";
    d.sortByRow();
    EXPECT_EQ(spansOf(d), (Spans{{2, 0, 6}, {7, 10, 31}}));
    d.mark(2, 8, 9);     // rows still find their spans after the sort
    EXPECT_EQ(spansOf(d), (Spans{{2, 0, 9}, {7, 10, 31}}));

    TDrawnRows held;
    held.resize(10);
    held.clear();
    held.mark(7, 40, 42);
    held.mark(9, 1, 2);
    held.add(d);
    EXPECT_EQ(spansOf(held), (Spans{{7, 10, 42}, {9, 1, 2}, {2, 0, 9}}));
    EXPECT_FALSE(held.all());
    held.add(TDrawnRows::everything());
    EXPECT_TRUE(held.all());
    held.clear();
    EXPECT_TRUE(held.empty());
    held.mark(7, 3, 4);
    EXPECT_EQ(spansOf(held), (Spans{{7, 3, 4}})) << "a cleared row starts afresh";
    EXPECT_TRUE(TDrawnRows::nothing().empty());
}

TEST(CommandSet, OnlyCommandsUpTo255CanBeDisabled)
{
    TCommandSet s;
    s += 7;
    s += 300;
    EXPECT_TRUE(s.has(7));
    EXPECT_FALSE(s.has(8));
    EXPECT_TRUE(s.has(300));
    s -= 300;
    EXPECT_TRUE(s.has(300));
    s -= 7;
    EXPECT_TRUE(s.isEmpty());
}

// A view that keeps the palette of its owner (as the AF editor window does).
class PlainWindow : public TWindow {
public:
    PlainWindow(const TRect& r) : TWindow(r, "w", wnNoNumber) {}
    TPalette& getPalette() const override { return TView::getPalette(); }
};

class PaletteTest : public TvTest {};

TEST_F(PaletteTest, IndicesMapThroughTheOwnerChain)
{
    auto* d = new TDialog(TRect(0, 0, 40, 12), "D");
    app->deskTop->insert(d);
    auto* inDialog = new TView(TRect(1, 1, 5, 2));
    d->insert(inDialog);
    auto* w = new PlainWindow(TRect(2, 2, 30, 10));
    d->insert(w);
    auto* inWindow = new TView(TRect(1, 1, 5, 2));
    w->insert(inWindow);
    auto* onApp = new TView(TRect(0, 0, 1, 1));
    app->insert(onApp);
    auto* text = new TStaticText(TRect(1, 3, 10, 4), "x");
    d->insert(text);
    auto* button = new TButton(TRect(1, 5, 11, 7), "~O~K", cmOK, bfDefault);
    d->insert(button);

    struct Case { TView* v; uchar index; uchar attr; const char* what; } const cases[] = {
        {inDialog, 30, 0x13, "dialog 30: info pane"},
        {inDialog, 29, 0x31, "dialog 29"},
        {inDialog, 16, 0x30, "dialog 16: cluster normal"},
        {inDialog, 17, 0x3F, "dialog 17: cluster selected"},
        {inWindow, 30, 0x13, "an empty-palette window takes the dialog's colours"},
        {inWindow, 16, 0x30, "the same for 16"},
        {onApp, 1, 0x71, "straight into the application: its palette"},
        {onApp, 2, 0x70, "menu normal"},
        {text, 1, 0x70, "static text, through the dialog"},
        {text, 2, TView::errorAttr, "past the static text's palette"},
        {inDialog, 33, TView::errorAttr, "past the dialog's palette"},
        {inDialog, 0, TView::errorAttr, "index 0"},
        {button, 1, 0x20, "button normal"},
        {button, 2, 0x2B, "button default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v->mapColor(c.index), c.attr) << c.what;
    EXPECT_EQ(button->getColor(0x0501), 0x2E20) << "both bytes map";
}

}  // namespace

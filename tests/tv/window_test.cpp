// Frames, windows, dialogs, buttons and static texts, rendered into the
// in-memory screen and driven through the real event loop.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/tv/tvfixture.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tframe.h"
#include "tv/tkeys.h"
#include "tv/tstatictext.h"

namespace {


class WindowTest : public TvTest {
protected:
    std::string row(int y, int x, int len) { return u(text(x, y, len)); }
};


TEST_F(WindowTest, FrameShowsTitleNumberAndIconsOnlyWhenActive)
{
    auto* back = new TWindow(TRect(0, 0, 30, 6), "Back", 2);
    app->deskTop->insert(back);
    auto* front = new TWindow(TRect(40, 0, 70, 6), "Front", 1);
    app->deskTop->insert(front);
    // Screen rows: the desktop starts below the menu bar.
    EXPECT_EQ(row(1, 40, 30), "╔═[■]══════ Front ═════1═[↑]═╗");
    EXPECT_EQ(row(6, 40, 30), "╚════════════════════════════╝");
    EXPECT_EQ(row(1, 0, 30), "┌─────────── Back ─────2─────┐");
    EXPECT_EQ(row(2, 0, 30), "│                            │");
    // The resize corner is shown in the icon colour; icons and number in theirs.
    EXPECT_EQ(attr(68, 6), 0x1A);
    EXPECT_EQ(attr(41, 6), 0x1F) << "active frame";
    EXPECT_EQ(attr(1, 6), 0x17) << "passive frame";

    front->flags &= static_cast<uchar>(~(wfClose | wfZoom));
    front->frame->drawView();
    EXPECT_EQ(row(1, 40, 30), "╔══════════ Front ═════════1═╗");
}

TEST_F(WindowTest, FrameJoinsLinesOfFramedSubviewsIncludingHeightMinusOne)
{
    auto* w = new TWindow(TRect(0, 0, 20, 8), nullptr, wnNoNumber);
    w->flags = 0;
    auto* line = new TView(TRect(1, 4, 19, 3));  // height -1: a line at row 3
    line->options |= ofFramed;
    w->insert(line);
    auto* box = new TView(TRect(5, 5, 9, 6));
    box->options |= ofFramed;
    w->insert(box);
    app->deskTop->insert(w);
    EXPECT_EQ(row(1, 0, 20), "╔══════════════════╗");
    EXPECT_EQ(row(4, 0, 20), "╟──────────────────╢");
    EXPECT_EQ(row(5, 0, 20), "║   ┌────┐         ║");
    EXPECT_EQ(row(6, 0, 20), "║   │    │         ║");
    EXPECT_EQ(row(7, 0, 20), "║   └────┘         ║");
    EXPECT_EQ(row(8, 0, 20), "╚══════════════════╝");
}

// The About box of the control program: centred lines and an uncentred last one.
TEST_F(WindowTest, StaticTextCentresMarkedLinesAndBreaksAtLineFeeds)
{
    auto* d = new TDialog(TRect(0, 0, 42, 14), "About");
    d->options |= ofCentered;
    d->insert(new TStaticText(TRect(4, 2, 38, 9),
                              "\x03TEVAR\n\x03Orvanetics\n\x03\n\x03\n\x03"
                              "Control program for RDS coder Q47\n\x03\nVersion  1.00"));
    d->insert(new TButton(TRect(14, 11, 26, 13), " OK", cmOK, bfDefault));
    app->deskTop->insert(d);
    ASSERT_EQ(d->origin.x, 19);
    ASSERT_EQ(d->origin.y, 4);
    const int x = 19 + 4, y = 1 + 4 + 2;
    const char* expected[] = {
        "              TEVAR             ",
        "            Orvanetics",
        "                                  ",
        "                                  ",
        "Control program for RDS coder Q47 ",
        "                                  ",
        "Version  1.00                     ",
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(text(x, y + i, 34), std::string(expected[i]).append(34 - std::strlen(expected[i]), ' '))
            << "row " << i << "\n" << screen();
    EXPECT_EQ(attr(x, y), 0x70) << "static text colour of a gray dialog";
    EXPECT_EQ(row(y + 9, 19 + 14, 12), "     OK    ▄");
    EXPECT_EQ(row(y + 10, 19 + 14, 12), "  ▀▀▀▀▀▀▀▀▀▀");
    EXPECT_EQ(attr(19 + 16, y + 9), 0x2F) << "the only button is focused: selected colour";
}

TEST_F(WindowTest, StaticTextWrapsAtWordBoundariesAndCutsLongWords)
{
    auto* d = new TDialog(TRect(0, 0, 20, 8), nullptr);
    d->insert(new TStaticText(TRect(1, 1, 11, 6), "one two three four\nabcdefghijklmn\x03" "x"));
    app->deskTop->insert(d);
    const char* expected[] = {"one two   ", "three four", "abcdefghij", "klmn\x03x    ", "          "};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text(1, 2 + i, 10), expected[i]) << "row " << i;
}

TEST_F(WindowTest, ResizeCommandMovesAndGrowsByKeyboard)
{
    auto* w = new TWindow(TRect(10, 5, 40, 15), "w", 1);
    app->deskTop->insert(w);
    struct Case { const char* what; std::vector<std::pair<ushort, ushort>> keys; TRect result; } const cases[] = {
        {"arrows move", {{kbRight, 0}, {kbRight, 0}, {kbDown, 0}, {kbEnter, 0}}, TRect(12, 6, 42, 16)},
        {"shift-arrows grow", {{kbLeft, kbShift}, {kbUp, kbShift}, {kbUp, kbShift}, {kbEnter, 0}}, TRect(12, 6, 41, 14)},
        {"Esc puts it back", {{kbLeft, 0}, {kbDown, kbShift}, {kbEsc, 0}}, TRect(12, 6, 41, 14)},
        {"moves stop at the desktop's top", {{kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbEnter, 0}}, TRect(12, 0, 41, 8)},
        {"sizes stop at the window minimum", {{kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbEnter, 0}}, TRect(12, 0, 28, 8)},
    };
    for (const Case& c : cases) {
        be->pushCommand(cmResize);
        for (auto [k, st] : c.keys)
            be->pushKey(k, st);
        app->run();
        EXPECT_EQ(w->getBounds(), c.result) << c.what;
        EXPECT_FALSE(w->getState(sfDragging));
    }
    w->flags = wfClose;
    TRect before = w->getBounds();
    be->pushCommand(cmResize);
    be->pushKey(kbRight);
    be->pushKey(kbEnter);
    app->run();
    EXPECT_EQ(w->getBounds(), before) << "without wfMove and wfGrow cmResize does nothing";
}

TEST_F(WindowTest, MouseDragOnTheFrameMovesAndOnTheCornerResizes)
{
    auto* w = new TWindow(TRect(10, 5, 40, 15), "w", 1);
    app->deskTop->insert(w);
    // Title line at screen row 6 (desktop row 5).
    be->drag({20, 6}, {25, 8});
    app->run();
    EXPECT_EQ(w->getBounds(), TRect(15, 7, 45, 17));
    EXPECT_EQ(text(15, 8, 3), "\xC9\xCD[");
    // Lower-right corner at screen (44, 17).
    be->drag({44, 17}, {50, 20});
    app->run();
    EXPECT_EQ(w->getBounds(), TRect(15, 7, 51, 20));
    // A drag that leaves the desktop keeps the window reachable.
    be->drag({20, 8}, {-30, 8});
    app->run();
    EXPECT_GT(w->getBounds().b.x, 0);
}

// A window's size changes only when the operator resizes a window that can
// grow. Three windows: the Communication status window (a 50 x 5 dialog at
// (5,0), less than the 16 x 6 minimum high), the About box (42 x 14, centred)
// and a growable window in the lower right corner.
TEST_F(WindowTest, WindowsKeepTheirShapeThroughTerminalResizesMovesAndDrags)
{
    auto* comm = new TDialog(TRect(5, 0, 55, 5), "Communication status");
    auto* about = new TDialog(TRect(0, 0, 42, 14), "About");
    about->options |= ofCentered;
    auto* corner = new TWindow(TRect(60, 15, 76, 21), "corner", 1);
    app->deskTop->insert(about);
    app->deskTop->insert(corner);
    app->deskTop->insert(comm);
    ASSERT_EQ(about->getBounds(), TRect(19, 4, 61, 18));

    auto terminal = [&](int x, int y) {
        be->setSize({x, y});
        app->run();
    };
    auto keys = [&](std::vector<std::pair<ushort, ushort>> ks) {
        be->pushCommand(cmResize);
        for (auto [k, st] : ks)
            be->pushKey(k, st);
        be->pushKey(kbEnter);
        app->run();
    };
    auto drag = [&](TPoint from, TPoint to) {
        be->drag(from, to);
        app->run();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        TRect comm, about, corner;
    };
    const Step steps[] = {
        {"a smaller terminal clips the windows; the corner window moves in as far as its title needs",
         [&] { terminal(40, 15); }, TRect(5, 0, 55, 5), TRect(19, 4, 61, 18), TRect(39, 12, 55, 18)},
        {"a larger one shows them whole again, where they were", [&] { terminal(80, 25); },
         TRect(5, 0, 55, 5), TRect(19, 4, 61, 18), TRect(60, 15, 76, 21)},
        {"one Ctrl-F5 step", [&] { keys({{kbRight, 0}}); },
         TRect(6, 0, 56, 5), TRect(19, 4, 61, 18), TRect(60, 15, 76, 21)},
        {"and back", [&] { keys({{kbLeft, 0}}); },
         TRect(5, 0, 55, 5), TRect(19, 4, 61, 18), TRect(60, 15, 76, 21)},
        {"Shift-arrows do not resize a dialog", [&] { keys({{kbDown, kbShift}, {kbRight, kbShift}}); },
         TRect(5, 0, 55, 5), TRect(19, 4, 61, 18), TRect(60, 15, 76, 21)},
        {"a one-cell drag by the title", [&] { drag({20, 1}, {21, 1}); },
         TRect(6, 0, 56, 5), TRect(19, 4, 61, 18), TRect(60, 15, 76, 21)},
        {"and back", [&] { drag({21, 1}, {20, 1}); },
         TRect(5, 0, 55, 5), TRect(19, 4, 61, 18), TRect(60, 15, 76, 21)},
        {"a tiny terminal: every title stays reachable", [&] { terminal(4, 4); },
         TRect(3, 0, 53, 5), TRect(3, 1, 45, 15), TRect(3, 1, 19, 7)},
        {"and all come back", [&] { terminal(80, 25); },
         TRect(5, 0, 55, 5), TRect(19, 4, 61, 18), TRect(60, 15, 76, 21)},
        {"moved on a small terminal: a 50-wide window on a 40-wide desktop keeps its width",
         [&] { terminal(40, 15); keys({{kbRight, 0}, {kbDown, 0}}); },
         TRect(6, 1, 56, 6), TRect(19, 4, 61, 18), TRect(39, 12, 55, 18)},
        {"the operator's place is kept when the terminal grows", [&] { terminal(80, 25); },
         TRect(6, 1, 56, 6), TRect(19, 4, 61, 18), TRect(60, 15, 76, 21)},
    };
    for (const Step& st : steps) {
        st.act();
        EXPECT_EQ(comm->getBounds(), st.comm) << st.what << "\n" << screen();
        EXPECT_EQ(about->getBounds(), st.about) << st.what;
        EXPECT_EQ(corner->getBounds(), st.corner) << st.what;
    }
    // Shown whole again: all five rows of the Communication status window.
    EXPECT_EQ(row(2, 6, 50), "╔═[■]═════════ Communication status ═════════════╗");
    EXPECT_EQ(row(6, 6, 50), "╚════════════════════════════════════════════════╝");
}

// Only a resize changes a window's size, and never below 16 x 6 or, for a
// window built smaller, below the size it was built with.
TEST_F(WindowTest, AWindowBuiltBelowTheMinimumKeepsItsOwnSizeAsItsMinimum)
{
    auto* w = new TWindow(TRect(10, 5, 22, 10), "w", 1);  // 12 x 5
    app->deskTop->insert(w);
    struct Case { const char* what; std::vector<std::pair<ushort, ushort>> keys; TRect result; } const cases[] = {
        {"no smaller than built", {{kbLeft, kbShift}, {kbUp, kbShift}, {kbEnter, 0}}, TRect(10, 5, 22, 10)},
        {"it grows", {{kbRight, kbShift}, {kbRight, kbShift}, {kbDown, kbShift}, {kbEnter, 0}}, TRect(10, 5, 24, 11)},
        {"and shrinks back to the size it was built with",
         {{kbLeft, kbShift}, {kbLeft, kbShift}, {kbLeft, kbShift}, {kbUp, kbShift}, {kbUp, kbShift}, {kbEnter, 0}},
         TRect(10, 5, 22, 10)},
        {"Esc after a grow puts the built size back", {{kbRight, kbShift}, {kbDown, kbShift}, {kbEsc, 0}},
         TRect(10, 5, 22, 10)},
    };
    for (const Case& c : cases) {
        be->pushCommand(cmResize);
        for (auto [k, st] : c.keys)
            be->pushKey(k, st);
        app->run();
        EXPECT_EQ(w->getBounds(), c.result) << c.what;
    }
}

TEST_F(WindowTest, CloseIconClosesOnlyWithWfClose)
{
    auto* keep = new TWindow(TRect(0, 0, 30, 10), "keep", 1);
    keep->flags &= static_cast<uchar>(~wfClose);
    app->deskTop->insert(keep);
    EXPECT_EQ(text(2, 1, 3), "\xCD\xCD\xCD") << "no close icon";
    be->click({3, 1});
    be->pushCommand(cmClose);
    app->run();
    EXPECT_EQ(app->deskTop->indexOf(keep), 1) << "cmClose is ignored";
    EXPECT_FALSE(TView::commandEnabled(cmClose));

    auto* w = new TWindow(TRect(40, 0, 70, 10), "w", 2);
    app->deskTop->insert(w);
    EXPECT_TRUE(TView::commandEnabled(cmClose));
    EXPECT_EQ(text(42, 1, 3), "[\xFE]");
    be->click({43, 1});
    app->run();
    EXPECT_EQ(app->deskTop->current, keep) << "closed; the other window is active again";
    EXPECT_FALSE(TView::commandEnabled(cmClose)) << "the active window has no wfClose";
    EXPECT_EQ(text(40, 1, 3), "\xB0\xB0\xB0") << "the background shows again";
}

TEST_F(WindowTest, NextAndPrevCycleTheWindows)
{
    auto* a = new TWindow(TRect(0, 0, 20, 8), "a", 1);
    auto* b = new TWindow(TRect(5, 2, 25, 10), "b", 2);
    auto* c = new TWindow(TRect(10, 4, 30, 12), "c", 3);
    for (TWindow* w : {a, b, c})
        app->deskTop->insert(w);
    std::vector<TView*> seen;
    for (int i = 0; i < 3; ++i) {
        be->pushCommand(cmNext);
        app->run();
        seen.push_back(app->deskTop->current);
    }
    EXPECT_EQ(seen, (std::vector<TView*>{a, b, c}));
    be->pushCommand(cmPrev);
    app->run();
    EXPECT_EQ(app->deskTop->current, b);
    EXPECT_EQ(app->deskTop->last->prev(), c) << "c went to the back, just before the background";
    // Alt+number selects a window by its number.
    be->pushKey(kbAlt1);
    app->run();
    EXPECT_EQ(app->deskTop->current, a);
}

TEST_F(WindowTest, AClickBringsABackWindowForwardAndZoomTogglesItsSize)
{
    auto* a = new TWindow(TRect(0, 0, 30, 10), "a", 1);
    auto* b = new TWindow(TRect(10, 5, 40, 15), "b", 2);
    app->deskTop->insert(a);
    app->deskTop->insert(b);
    be->click({2, 3});  // a's interior, not covered by b
    app->run();
    EXPECT_EQ(app->deskTop->current, a);
    EXPECT_EQ(app->deskTop->first(), a);

    be->pushCommand(cmZoom);
    app->run();
    EXPECT_EQ(a->getBounds(), TRect(0, 0, 80, 23));
    EXPECT_EQ(text(75, 1, 3), "[\x12]") << "the zoom icon shows the restore arrow";
    be->click({76, 1});  // the zoom icon
    app->run();
    EXPECT_EQ(a->getBounds(), TRect(0, 0, 30, 10));
}

// Two modeless dialogs with a default button each.
TEST_F(WindowTest, EnterPressesTheDefaultButtonOfItsOwnDialogOnly)
{
    auto* d1 = new TDialog(TRect(0, 0, 30, 8), "one");
    d1->insert(new TButton(TRect(2, 4, 12, 6), "~O~ne", 301, bfDefault));
    app->deskTop->insert(d1);
    auto* d2 = new TDialog(TRect(40, 0, 70, 8), "two");
    d2->insert(new TButton(TRect(2, 4, 12, 6), "~T~wo", 302, bfDefault));
    app->deskTop->insert(d2);
    be->pushKey(kbEnter);
    app->run();
    EXPECT_EQ(app->commands, (std::vector<ushort>{302, cmQuit}));
}

TEST_F(WindowTest, AFocusedNormalButtonTakesTheDefaultOver)
{
    auto* d = new TDialog(TRect(0, 0, 40, 8), "d");
    auto* def = new TButton(TRect(2, 4, 12, 6), "~O~K", 301, bfDefault);
    auto* other = new TButton(TRect(14, 4, 24, 6), "~N~o", 302, bfNormal);
    auto* third = new TButton(TRect(26, 4, 36, 6), "~M~aybe", 303, bfNormal);
    d->insert(def);
    d->insert(other);
    d->insert(third);
    app->deskTop->insert(d);
    EXPECT_FALSE(def->amDefault) << "the focused normal button has the default";
    EXPECT_TRUE(third->amDefault);
    be->pushKey(kbEnter);
    app->run();
    EXPECT_EQ(app->commands.front(), 303);

    def->select();
    EXPECT_TRUE(def->amDefault);
    EXPECT_FALSE(third->amDefault);
    app->commands.clear();
    be->pushKey(kbEnter);
    be->pushKey(kbAltN);             // Alt + hot letter
    be->pushChar('m');               // plain hot letter, in post-process
    be->pushKey(kbTab);
    be->pushChar(' ');               // Space on the focused button
    app->run();
    EXPECT_EQ(app->commands, (std::vector<ushort>{301, 302, 303, 302, cmQuit}));
}

TEST_F(WindowTest, ButtonShowsPressedWhileHeldAndFiresOnlyOnReleaseOverIt)
{
    auto* d = new TDialog(TRect(0, 0, 40, 8), "d");
    auto* b = new TButton(TRect(2, 4, 12, 6), "~G~o", 301, bfNormal);
    d->insert(b);
    app->deskTop->insert(d);
    const TPoint on = b->makeGlobal({4, 0});
    std::string upRow = text(on.x - 4, on.y, 10);
    std::string pressedRow;
    be->pushMouse(evMouseDown, on);
    be->onDrained = [&](TMemoryBackend& m) {
        if (pressedRow.empty()) {
            pressedRow = m.text(on.x - 4, on.y, 10);
            m.pushMouse(evMouseUp, {on.x, on.y + 5});  // released elsewhere
        } else {
            m.onDrained = nullptr;
            m.pushCommand(cmQuit);
        }
    };
    app->run();
    EXPECT_NE(pressedRow, upRow);
    EXPECT_EQ(pressedRow.substr(0, 3), "   ") << "pressed: shifted right, shadow gone";
    EXPECT_EQ(app->commands, (std::vector<ushort>{cmQuit}));
    EXPECT_EQ(text(on.x - 4, on.y, 10), upRow);

    be->click(on);
    app->run();
    EXPECT_EQ(app->commands.at(1), 301);
}

TEST_F(WindowTest, ButtonsGrayOutWhenTheirCommandIsDisabled)
{
    auto* d = new TDialog(TRect(0, 0, 40, 8), "d");
    auto* b = new TButton(TRect(2, 4, 12, 6), "~G~o", 210, bfNormal);
    auto* focus = new TButton(TRect(14, 4, 24, 6), "~X~", 211, bfNormal);
    d->insert(b);
    d->insert(focus);
    app->deskTop->insert(d);
    const TPoint face = b->makeGlobal({2, 0});
    EXPECT_EQ(attr(face.x, face.y), 0x20);
    TView::disableCommand(210);
    app->run();  // idle broadcasts cmCommandSetChanged
    EXPECT_TRUE(b->getState(sfDisabled));
    EXPECT_EQ(attr(face.x, face.y), 0x78);
    be->pushKey(kbAltG);
    app->run();
    EXPECT_EQ(app->commands, (std::vector<ushort>{cmQuit, cmQuit})) << "a gray button does not press";
    TView::enableCommand(210);
    app->run();
    EXPECT_FALSE(b->getState(sfDisabled));
    EXPECT_EQ(attr(face.x, face.y), 0x20);
}

TEST_F(WindowTest, PressRecordsHistoryBeforeTheCommandArrives)
{
    std::vector<std::string> order;
    struct History : TView {
        explicit History(std::vector<std::string>& o) : TView(TRect(0, 0, 0, 0)), log(o) { eventMask |= evBroadcast; }
        void handleEvent(TEvent& e) override
        {
            if (e.what == evBroadcast && e.message.command == cmRecordHistory)
                log.push_back("record");
        }
        std::vector<std::string>& log;
    };
    struct Dialog : TDialog {
        explicit Dialog(std::vector<std::string>& o) : TDialog(TRect(0, 0, 40, 8), "d"), log(o) {}
        void handleEvent(TEvent& e) override
        {
            if (e.what == evCommand && e.message.command == 305)
                log.push_back("command");
            TDialog::handleEvent(e);
        }
        std::vector<std::string>& log;
    };
    auto* d = new Dialog(order);
    d->insert(new History(order));
    d->insert(new TButton(TRect(2, 4, 12, 6), "~G~o", 305, bfNormal));
    app->deskTop->insert(d);
    be->pushKey(kbAltG);
    app->run();
    EXPECT_EQ(order, (std::vector<std::string>{"record", "command"}));
}

// A view writes only where it shows: inside itself and every owner, not
// under a view in front at any level (a hidden one covers nothing), and on
// the screen, and marks what it wrote for the flush; a view with no such
// cell is not exposed.
TEST_F(WindowTest, DrawingReachesExactlyTheCellsThatShow)
{
    struct Filler : TView {
        explicit Filler(const TRect& r) : TView(r) {}
        void draw() override
        {
            // Wider than the view on both sides, all rows at once.
            TDrawBuffer b;
            b.moveChar(0, 'x', 0x1F, size.x + 6);
            writeLine(-3, 0, static_cast<short>(size.x + 6), static_cast<short>(size.y), b);
        }
    };
    auto* back = new TWindow(TRect(40, 2, 80, 14), "back", 1);
    app->deskTop->insert(back);
    auto* filler = new Filler(TRect(20, 3, 45, 9));  // past the window's right edge
    back->insert(filler);
    auto* cover = new TView(TRect(22, 4, 26, 6));    // in front of the filler, inside the window
    back->insert(cover);
    auto* hidden = new TView(TRect(30, 4, 34, 6));
    back->insert(hidden);
    hidden->hide();
    auto* front = new TWindow(TRect(66, 6, 75, 10), "f", 2);  // in front of the window, over the filler
    app->deskTop->insert(front);
    filler->drawView();
    screen();

    // Global rectangles (the desktop starts on row 1).
    const TRect fillerAt(60, 6, 80, 12);  // cut by the window at column 80, the screen's edge
    const TRect coverAt(62, 7, 66, 9);
    const TRect frontAt(66, 7, 75, 11);
    for (int y = 1; y < 24; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool shows = fillerAt.contains({x, y}) && !coverAt.contains({x, y}) && !frontAt.contains({x, y});
            EXPECT_EQ(be->ch(x, y) == 'x', shows) << "(" << x << "," << y << ")";
        }

    // What a flush looks at: each row the filler reached, from its first
    // cell shown to its last, and no other row.
    filler->drawView();
    std::vector<std::tuple<int, int, int>> expected, marked;
    for (int y = 0; y < 25; ++y) {
        int from = -1, to = -1;
        for (int x = 0; x < 80; ++x)
            if (fillerAt.contains({x, y}) && !coverAt.contains({x, y}) && !frontAt.contains({x, y})) {
                from = from < 0 ? x : from;
                to = x + 1;
            }
        if (from >= 0)
            expected.emplace_back(y, from, to);
    }
    TScreen::drawn.sortByRow();
    for (const TDrawnRows::Span& s : TScreen::drawn.spans())
        marked.emplace_back(s.y, s.from, s.to);
    EXPECT_FALSE(TScreen::drawn.all());
    EXPECT_EQ(marked, expected);
    screen();
    EXPECT_TRUE(TScreen::drawn.empty()) << "the flush took them";
    const TRect coverGone(62, 7, 64, 9);  // the part of the cover that no other view hides
    cover->hide();
    for (int y = 7; y < 9; ++y)
        EXPECT_EQ(text(coverGone.a.x, y, 2), "xx") << "uncovered cells are drawn, marked and shown";

    EXPECT_TRUE(filler->exposed());
    auto* under = new TView(TRect(27, 5, 30, 7));  // all of it under the front window
    back->insert(under);
    EXPECT_FALSE(under->exposed());
    front->hide();
    EXPECT_TRUE(under->exposed());
}

}  // namespace

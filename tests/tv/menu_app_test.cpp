// Menus and the status line inside a running application on the in-memory
// backend: what the operator presses or clicks, what reaches the application,
// and what the screen shows meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/tmenubar.h"
#include "tv/tprogram.h"
#include "tv/tscreen.h"
#include "tv/tstatusline.h"
#include "tv/twindow.h"

namespace {

enum : ushort {
    cmShowStatus = 1000, cmShowSettings = 1102, cmAboutBox = 1999,
    hcSystem = 1997, hcExit = 1998, hcWindows = 2000, hcResize = 2001, hcNext = 2003,
    hcUnknown = 4711,
};

class HintLine : public TStatusLine {
public:
    HintLine(const TRect& r, TStatusDef& d) : TStatusLine(r, d) {}
    const char* hint(ushort ctx) override
    {
        switch (ctx) {
        case cmShowStatus: return "Current programme status";
        case cmShowSettings: return "RDS Coder permanent settings";
        case hcSystem: return "System menu";
        case cmAboutBox: return "Version & Copyright info";
        case hcResize: return "Change size or position of the active window";
        case hcNext: return "Make the next window active";
        default: return TStatusLine::hint(ctx);
        }
    }
};

// --- the in-memory backend, as the tests drive it

TMemoryBackend& backend() { return *TMemoryBackend::current(); }

void key(ushort code) { backend().pushKey(code); }
void press(int x, int y) { backend().pushMouse(evMouseDown, TPoint{x, y}); }
void drag(int x, int y) { backend().pushMouse(evMouseMove, TPoint{x, y}, mbLeftButton, meMouseMoved); }
void release(int x, int y) { backend().pushMouse(evMouseUp, TPoint{x, y}); }
void click(int x, int y) { press(x, y); release(x, y); }
// Input that changes nothing, so that the script goes on at the next idle pass
// (an idle pass that feeds nothing makes the backend end the run).
void nothing()
{
    TEvent e;
    e.what = evBroadcast;
    e.message.command = 0xFFF0;
    e.message.infoPtr = nullptr;
    backend().pushEvent(e);
}

std::string row(int y)
{
    std::string s;
    for (int x = 0; x < TScreen::size.x; ++x)
        s += static_cast<char>(TScreen::cell(x, y)->ch);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

uchar attr(int x, int y) { return TScreen::cell(x, y)->attr; }

// Rows of a drop-down box of the given width: " ┌──┐ ", " │ name   key │ ", " └──┘ ".
std::string boxTop(int w) { return " \xDA" + std::string(static_cast<std::size_t>(w - 4), '\xC4') + "\xBF "; }
std::string boxBottom(int w) { return " \xC0" + std::string(static_cast<std::size_t>(w - 4), '\xC4') + "\xD9 "; }
std::string boxItem(int w, const std::string& name, const std::string& keyText = "")
{
    std::string inner = " " + name;
    inner += std::string(static_cast<std::size_t>(w - 5) - inner.size() - keyText.size(), ' ') + keyText;
    return " \xB3" + inner + " \xB3 ";
}
std::string desk(int n) { return std::string(static_cast<std::size_t>(n), '\xB0'); }

// The application's palette entry (1-based) that a menu colour index maps to.
uchar appColor(int index) { return TProgram::application->getPalette()[index]; }

// A small application with rdsctl's menu bar and status line. It runs a
// script: each idle pass runs the next step (which checks the screen and
// feeds the next input); after the last step the backend ends the run.
class MenuApp : public TApplication {
public:
    using Step = std::function<void(MenuApp&)>;

    MenuApp() : TProgInit(&MenuApp::initStatusLine, &MenuApp::initMenuBar, &TProgram::initDeskTop) {}

    static TStatusLine* initStatusLine(TRect r)
    {
        r.a.y = r.b.y - 1;
        return new HintLine(r, *new TStatusDef(0, 0xFFFF) +
                                   *new TStatusItem(nullptr, kbF10, cmMenu) +
                                   *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit));
    }
    static TMenuBar* initMenuBar(TRect r)
    {
        r.b.y = r.a.y + 1;
        return new TMenuBar(r,
            *new TSubMenu("\xF0", kbAltSpace, hcSystem) +
                *new TMenuItem("~A~bout", cmAboutBox, kbNoKey, cmAboutBox) +
                *new TMenuItem("~Q~uit", cmQuit, kbAltX, hcExit) +
            *new TSubMenu("~R~DS data", kbAltI, hcNoContext) +
                *new TMenuItem("~S~tatus", cmShowStatus, kbNoKey, cmShowStatus) +
                *new TMenuItem("Se~t~tings", cmShowSettings, kbNoKey, cmShowSettings) +
            *new TSubMenu("~W~indows", kbNoKey, hcWindows) +
                *new TMenuItem("~R~esize/move", cmResize, kbCtrlF5, hcResize, "Ctrl-F5") +
                *new TMenuItem("~N~ext", cmNext, kbF6, hcNext, "F6"));
    }

    void handleEvent(TEvent& e) override
    {
        if (e.what == evCommand && e.message.command != cmMenu)   // F10 itself is not a choice
            commands.push_back(e.message.command);
        TApplication::handleEvent(e);
    }

    void idle() override
    {
        TApplication::idle();
        // A step's ASSERT ends only that step: the rest of the script would
        // build on what it found missing.
        if (next < steps.size() && !::testing::Test::HasFatalFailure()) {
            steps[next++](*this);
        } else {
            ++extraIdles;   // the backend ends the run with cmQuit
        }
    }

    void play(std::vector<Step> s)
    {
        steps = std::move(s);
        next = 0;
        run();
        EXPECT_EQ(next, steps.size()) << "script not played to the end";
    }

    // Commands that reached the application, cmQuit of the script's end excluded.
    std::vector<ushort> chosen() const
    {
        std::vector<ushort> c = commands;
        if (!c.empty() && c.back() == cmQuit)
            c.pop_back();
        return c;
    }

    std::vector<ushort> commands;
    std::vector<Step> steps;
    std::size_t next = 0;
    int extraIdles = 0;
};

class MenuAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new MenuApp;
        TCommandSet all = TCommandSet::all();
        TView::enableCommands(all);
    }
    void TearDown() override { delete app; }
    MenuApp* app = nullptr;
};

const std::string desktopRow(80, '\xB0');

// Where the boxes of this tree drop: "RDS data" at column 3, 14 wide;
// "Windows" at column 13, 26 wide; the system menu at column 0, 11 wide.
TEST_F(MenuAppTest, AltHotLetterOpensATitleAndAHotLetterChoosesAnItem)
{
    app->play({
        [](MenuApp&) {
            EXPECT_EQ(row(0), "  \xF0  RDS data  Windows");
            EXPECT_EQ(row(1), desktopRow);
            key(kbAltR);
        },
        [](MenuApp&) {
            EXPECT_EQ(row(1).substr(0, 18), desk(3) + boxTop(14) + desk(1));
            EXPECT_EQ(row(2).substr(3, 14), boxItem(14, "Status"));
            EXPECT_EQ(row(3).substr(3, 14), boxItem(14, "Settings"));
            EXPECT_EQ(row(4).substr(3, 14), boxBottom(14));
            // The open title and the default item are highlighted, hot letters marked.
            EXPECT_EQ(attr(5, 0), appColor(7));
            EXPECT_EQ(attr(6, 0), appColor(5));
            EXPECT_EQ(attr(6, 2), appColor(7));
            EXPECT_EQ(attr(7, 2), appColor(5));
            EXPECT_EQ(attr(6, 3), appColor(2));
            EXPECT_EQ(attr(8, 3), appColor(4));
            EXPECT_EQ(row(24), " Alt-X Exit \xB3 Current programme status");
            key(keyCodeOfChar('t'));   // Se~t~tings
        },
        [](MenuApp& a) {
            EXPECT_EQ(a.chosen(), std::vector<ushort>{cmShowSettings});
            EXPECT_EQ(row(2), desktopRow);   // the box is gone
            EXPECT_EQ(attr(6, 0), appColor(2));
        },
    });
}

TEST_F(MenuAppTest, SubmenuKeysOpenNothing)
{
    // Alt-I is "~R~DS data"'s key and Alt-Space the system menu's: neither
    // opens its menu, so both stay free for the windows.
    app->play({
        [](MenuApp&) { key(kbAltI); },
        [](MenuApp&) { EXPECT_EQ(row(1), desktopRow); key(kbAltSpace); },
        [](MenuApp& a) {
            EXPECT_EQ(row(1), desktopRow);
            EXPECT_EQ(attr(2, 0), appColor(2));
            EXPECT_TRUE(a.chosen().empty());
        },
    });
}

TEST_F(MenuAppTest, F10OpensTheBarAndEscClosesIt)
{
    app->play({
        [](MenuApp&) {
            EXPECT_EQ(row(24), " Alt-X Exit");   // no F10 item on the line
            key(kbF10);
        },
        [](MenuApp&) {
            EXPECT_EQ(attr(2, 0), appColor(5));   // the system menu's title highlighted
            EXPECT_EQ(row(1), desktopRow);        // but not dropped
            EXPECT_EQ(row(24), " Alt-X Exit \xB3 System menu");
            key(kbEnter);
        },
        [](MenuApp&) {
            EXPECT_EQ(row(2).substr(0, 12), boxItem(11, "About") + desk(1));
            EXPECT_EQ(row(24), " Alt-X Exit \xB3 Version & Copyright info");
            key(kbDown);
        },
        [](MenuApp&) {
            EXPECT_EQ(attr(4, 3), appColor(5));   // "Quit" highlighted
            key(kbEsc);
        },
        [](MenuApp& a) {
            EXPECT_EQ(row(2), desktopRow);
            EXPECT_EQ(attr(2, 0), appColor(2));   // the bar is closed too
            EXPECT_EQ(row(24), " Alt-X Exit");
            EXPECT_TRUE(a.chosen().empty());
        },
    });
}

// An open menu keeps its shape while the terminal shrinks under it and grows
// again: the box is clipped, then shown whole.
TEST_F(MenuAppTest, AnOpenBoxKeepsItsShapeThroughTerminalResizes)
{
    const TRect box(13, 1, 39, 5);  // "Windows": 26 wide, two items
    auto openBox = [] { return TProgram::application->current; };
    app->play({
        [](MenuApp&) { key(kbAltW); },
        [&](MenuApp&) {
            ASSERT_NE(openBox(), nullptr);
            EXPECT_EQ(openBox()->getBounds(), box);
            backend().setSize({20, 3});
            nothing();
        },
        [&](MenuApp&) {
            EXPECT_EQ(TScreen::size, (TPoint{20, 3}));
            EXPECT_EQ(openBox()->getBounds(), box);
            backend().setSize({80, 25});
            nothing();
        },
        [&](MenuApp&) {
            EXPECT_EQ(openBox()->getBounds(), box);
            EXPECT_EQ(row(2).substr(13, 26), boxItem(26, "Resize/move", "Ctrl-F5"));
            EXPECT_EQ(row(4).substr(13, 26), boxBottom(26));
            key(kbEsc);
        },
    });
}

TEST_F(MenuAppTest, ArrowsMoveAlongTheBarWithTheBoxOpen)
{
    app->play({
        [](MenuApp&) { key(kbAltR); },
        [](MenuApp&) { key(kbRight); },
        [](MenuApp&) {
            // "Windows" is open now; "RDS data"'s box has gone.
            EXPECT_EQ(row(2).substr(13, 26), boxItem(26, "Resize/move", "Ctrl-F5"));
            EXPECT_EQ(row(3).substr(13, 26), boxItem(26, "Next", "F6"));
            EXPECT_EQ(row(4).substr(3, 10), desk(10));
            EXPECT_EQ(row(24), " Alt-X Exit \xB3 Change size or position of the active window");
            key(kbUp);   // wraps round to the last item
        },
        [](MenuApp&) {
            EXPECT_EQ(row(24), " Alt-X Exit \xB3 Make the next window active");
            key(kbEnter);
        },
        [](MenuApp& a) { EXPECT_EQ(a.chosen(), std::vector<ushort>{cmNext}); },
    });
}

TEST_F(MenuAppTest, ShortcutsFireOnlyWhenTheCommandIsEnabled)
{
    app->play({
        [](MenuApp&) { key(kbF6); },
        [](MenuApp& a) {
            EXPECT_EQ(a.chosen(), std::vector<ushort>{cmNext});
            TView::disableCommand(cmNext);
            key(kbF6);
        },
        [](MenuApp& a) {
            EXPECT_EQ(a.chosen(), std::vector<ushort>{cmNext});   // no second one
            key(kbAltW);
        },
        [](MenuApp&) {
            // The disabled item is shown gray and its hot letter does nothing.
            EXPECT_EQ(attr(17, 3), appColor(3));
            EXPECT_EQ(attr(16, 3), appColor(3));
            key(keyCodeOfChar('n'));
        },
        [](MenuApp&) {
            EXPECT_EQ(row(3).substr(13, 26), boxItem(26, "Next", "F6"));   // still open
            key(kbDown);
        },
        [](MenuApp&) {
            EXPECT_EQ(attr(17, 3), appColor(6));   // highlighted, still gray
            key(kbEnter);                           // but it cannot be chosen
        },
        [](MenuApp&) {
            EXPECT_EQ(row(3).substr(13, 26), boxItem(26, "Next", "F6"));
            key(kbEsc);
        },
        [](MenuApp& a) {
            EXPECT_EQ(a.chosen(), std::vector<ushort>{cmNext});
            TView::enableCommand(cmNext);
        },
    });
}

TEST_F(MenuAppTest, MouseClickOnATitleThenOnAnItem)
{
    app->play({
        [](MenuApp&) { click(16, 0); },   // "Windows"
        [](MenuApp&) {
            EXPECT_EQ(row(2).substr(13, 26), boxItem(26, "Resize/move", "Ctrl-F5"));
            click(20, 3);                  // "Next"
        },
        [](MenuApp& a) {
            EXPECT_EQ(a.chosen(), std::vector<ushort>{cmNext});
            EXPECT_EQ(row(3), desktopRow);
        },
    });
}

TEST_F(MenuAppTest, MouseDragFromATitleDownOntoAnItem)
{
    app->play({
        [](MenuApp&) { press(6, 0); drag(7, 1); drag(7, 2); },
        [](MenuApp&) {
            EXPECT_EQ(row(24), " Alt-X Exit \xB3 Current programme status");
            drag(7, 3);
        },
        [](MenuApp&) {
            EXPECT_EQ(row(24), " Alt-X Exit \xB3 RDS Coder permanent settings");
            release(7, 3);
        },
        [](MenuApp& a) { EXPECT_EQ(a.chosen(), std::vector<ushort>{cmShowSettings}); },
    });
}

TEST_F(MenuAppTest, ClickOutsideTheMenusClosesThemWithoutAChoice)
{
    app->play({
        [](MenuApp&) { key(kbAltR); },
        [](MenuApp&) { click(40, 12); },
        [](MenuApp& a) {
            EXPECT_EQ(row(2), desktopRow);
            EXPECT_EQ(attr(6, 0), appColor(2));
            EXPECT_TRUE(a.chosen().empty());
        },
    });
}

TEST_F(MenuAppTest, AltXQuitsFromInsideAnOpenMenu)
{
    app->play({
        [](MenuApp&) { key(kbAltR); },
        [](MenuApp&) { key(kbAltX); },
    });
    EXPECT_EQ(app->commands, std::vector<ushort>{cmQuit});
    EXPECT_EQ(app->extraIdles, 0);
}

TEST_F(MenuAppTest, StatusLineClickFiresTheItem)
{
    app->play({
        [](MenuApp&) { click(3, 24); },
    });
    EXPECT_EQ(app->commands, std::vector<ushort>{cmQuit});
    EXPECT_EQ(app->extraIdles, 0);
}

TEST_F(MenuAppTest, StatusLineReleaseOffTheItemsFiresNothing)
{
    app->play({
        [](MenuApp&) { click(40, 24); },
        [](MenuApp&) { press(3, 24); drag(30, 24); release(30, 24); },   // pressed on "Alt-X Exit", let go elsewhere
        [](MenuApp& a) {
            EXPECT_TRUE(a.chosen().empty());
            EXPECT_EQ(attr(7, 24), appColor(2));   // no longer highlighted
        },
    });
}

TEST_F(MenuAppTest, StatusLineShowsADisabledItemGrayAndIgnoresItsKey)
{
    app->play({
        [](MenuApp&) {
            EXPECT_EQ(attr(1, 24), appColor(4));   // the hot part
            EXPECT_EQ(attr(7, 24), appColor(2));
            TView::disableCommand(cmQuit);
            nothing();
        },
        [](MenuApp&) {
            EXPECT_EQ(attr(1, 24), appColor(3));
            EXPECT_EQ(attr(7, 24), appColor(3));
            key(kbAltX);
        },
        [](MenuApp& a) {
            EXPECT_TRUE(a.chosen().empty());
            TView::enableCommand(cmQuit);
        },
    });
}

TEST_F(MenuAppTest, MouseDragAcrossTheTitlesSwitchesTheBox)
{
    app->play({
        [](MenuApp&) { press(6, 0); drag(7, 2); drag(16, 0); },   // from "RDS data" over to "Windows"
        [](MenuApp&) {
            EXPECT_EQ(row(2).substr(13, 26), boxItem(26, "Resize/move", "Ctrl-F5"));
            EXPECT_EQ(row(4).substr(3, 10), desk(10));
            drag(20, 3);
            release(20, 3);
        },
        [](MenuApp& a) { EXPECT_EQ(a.chosen(), std::vector<ushort>{cmNext}); },
    });
}

TEST_F(MenuAppTest, HintFollowsTheFocusedChainAndFallsBackToItsOwner)
{
    TWindow* w = new TWindow(TRect(10, 5, 40, 15), "Settings", wnNoNumber);
    w->helpCtx = cmShowSettings;
    TView* control = new TView(TRect(2, 2, 10, 3));
    control->options |= ofSelectable;
    w->insert(control);
    TProgram::deskTop->insert(w);
    app->play({
        [](MenuApp&) { EXPECT_EQ(row(24), " Alt-X Exit \xB3 RDS Coder permanent settings"); nothing(); },
        [control](MenuApp&) { control->helpCtx = hcUnknown; nothing(); },
        [](MenuApp&) { EXPECT_EQ(row(24), " Alt-X Exit"); },   // a context without a hint
    });
}

}  // namespace

namespace {

// A box inside a box: Esc closes the inner one only; Left leaves both and
// moves the bar on.
class NestedApp : public MenuApp {
public:
    NestedApp() : TProgInit(&MenuApp::initStatusLine, &NestedApp::initNestedBar, &TProgram::initDeskTop) {}
    static TMenuBar* initNestedBar(TRect r)
    {
        r.b.y = r.a.y + 1;
        return new TMenuBar(r,
            *new TSubMenu("~F~ile", kbNoKey) +
                *new TMenuItem("~O~pen", cmShowStatus, kbF3, hcNoContext, "F3") +
                *new TMenuItem("~M~ore", kbNoKey,
                               new TMenu(*new TMenuItem("~D~eep", cmShowSettings, kbF4, hcNoContext, "F4"))) +
            *new TSubMenu("~E~dit", kbNoKey) +
                *new TMenuItem("~C~opy", cmCopy, kbNoKey));
    }
};

TEST(NestedMenus, EscClosesTheInnerBoxOnlyAndShortcutsReachDeepItems)
{
    NestedApp app;
    TCommandSet all = TCommandSet::all();
    TView::enableCommands(all);
    app.play({
        [](MenuApp&) {
            // " File ": box at column 0, " │ Open  F3 │ " 14 wide.
            EXPECT_EQ(row(0), "  File  Edit");
            key(kbAltF);
        },
        [](MenuApp&) {
            EXPECT_EQ(row(2).substr(0, 14), boxItem(14, "Open", "F3"));
            EXPECT_EQ(row(3).substr(0, 14), boxItem(14, "More", "\x10"));
            key(keyCodeOfChar('m'));
        },
        [](MenuApp&) {
            // The inner box drops below "More", from the item's left edge.
            EXPECT_EQ(row(5).substr(2, 14), boxItem(14, "Deep", "F4"));
            key(kbEsc);
        },
        [](MenuApp&) {
            EXPECT_EQ(row(5).substr(2, 14), desk(14));          // inner box gone
            EXPECT_EQ(row(2).substr(0, 14), boxItem(14, "Open", "F3"));   // outer still open
            key(kbEsc);
        },
        [](MenuApp& a) {
            EXPECT_EQ(row(2), desktopRow);
            EXPECT_TRUE(a.chosen().empty());
            key(kbF4);   // the inner item's shortcut, with every menu closed
        },
        [](MenuApp& a) { EXPECT_EQ(a.chosen(), std::vector<ushort>{cmShowSettings}); },
    });
}

}  // namespace

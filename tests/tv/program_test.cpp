// The whole event loop: an application with menu bar and status line started
// through run() on the in-memory backend; quitting, modal runs inside it,
// termination signals, terminal resizes, flushing and the cursor.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tv/tvfixture.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tkeys.h"
#include "tv/tmenubar.h"
#include "tv/tstatusline.h"

namespace {

enum : ushort { cmOpenDialog = 400, cmShowAbout = 401, cmRaiseSignal = 402 };

class ShellApp : public TApplication {
public:
    ShellApp() : TProgInit(&ShellApp::initStatusLine, &ShellApp::initMenuBar, &TApplication::initDeskTop) {}

    static TMenuBar* initMenuBar(TRect r)
    {
        r.b.y = r.a.y + 1;
        return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("~A~bout", cmShowAbout, kbNoKey) +
                                   *new TMenuItem("~Q~uit", cmQuit, kbAltX));
    }
    static TStatusLine* initStatusLine(TRect r)
    {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) + *new TStatusItem(nullptr, kbF10, cmMenu) +
                                      *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit));
    }

    void handleEvent(TEvent& event) override
    {
        TApplication::handleEvent(event);
        if (event.what != evCommand)
            return;
        switch (event.message.command) {
        case cmShowAbout:
            commands.push_back(cmShowAbout);
            break;
        case cmOpenDialog: {
            clearEvent(event);
            auto* d = new TDialog(TRect(0, 0, 30, 8), "Modal");
            d->options |= ofCentered;
            d->insert(new KeyEater);
            dialogResult = deskTop->execView(d);
            delete d;
            return;
        }
        default:
            return;
        }
        clearEvent(event);
    }

    // Takes every key that reaches it, as an input line would.
    struct KeyEater : TView {
        KeyEater() : TView(TRect(1, 1, 10, 2)) { options |= ofSelectable; }
        void handleEvent(TEvent& e) override
        {
            if (e.what == evKeyDown)
                clearEvent(e);
            else if (e.what == evCommand && e.message.command == cmRaiseSignal)
                TSignals::raise(SIGTERM);
        }
    };

    std::vector<ushort> commands;
    ushort dialogResult = 0;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSignals::clear();
        TMemoryBackend::nextSize = {80, 25};
        app = std::make_unique<ShellApp>();
        be = TMemoryBackend::current();
        be->onDrained = [](TMemoryBackend& m) {
            ADD_FAILURE() << "input ran out before the program ended:\n" << m.dump();
            m.onDrained = nullptr;
            m.pushCommand(cmQuit);
        };
    }
    void TearDown() override
    {
        app.reset();
        TSignals::clear();
    }
    std::unique_ptr<ShellApp> app;
    TMemoryBackend* be = nullptr;
};

TEST_F(ProgramTest, AltXEndsRunAndTheScreenShowsMenuBarAndStatusLine)
{
    be->onDrained = [](TMemoryBackend& m) {
        m.onDrained = nullptr;
        m.pushKey(kbAltX);
    };
    app->run();
    EXPECT_EQ(be->line(0).substr(0, 8), "  File  ");
    EXPECT_EQ(be->line(24).substr(0, 12), " Alt-X Exit ");
    EXPECT_EQ(be->attr(0, 1), 0x71) << "desktop background";
}

TEST_F(ProgramTest, AltXQuitsFromInsideAModalDialogWhoseViewsEatKeys)
{
    be->pushCommand(cmOpenDialog);
    be->pushText("abc");
    be->pushKey(kbAltX);
    app->run();
    EXPECT_EQ(app->dialogResult, cmCancel);
}

TEST_F(ProgramTest, F10OpensTheMenuBarAlsoThoughTheStatusLineDoesNotShowIt)
{
    be->pushKey(kbF10);
    be->pushKey(kbEnter);  // drop the File box
    be->pushKey(kbEnter);  // "About"
    be->pushKey(kbAltX);
    app->run();
    EXPECT_EQ(app->commands, std::vector<ushort>{cmShowAbout}) << be->dump();
}

TEST_F(ProgramTest, ATerminationSignalEndsEveryModalRunAndThenTheProgram)
{
    be->pushCommand(cmOpenDialog);
    be->pushCommand(cmRaiseSignal);  // arrives inside the dialog
    be->pushText("more input that must not be needed");
    app->run();
    EXPECT_EQ(app->dialogResult, cmCancel);
    EXPECT_FALSE(be->queueEmpty()) << "the program ended without eating the rest";
}

TEST_F(ProgramTest, TheRealSignalHandlerSetsTheFlagWhileTheSignalsAreLetIn)
{
    // Every signal whose default action would kill the program with the
    // terminal raw and the serial line unrestored ends it in order instead.
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2}) {
        ASSERT_FALSE(TSignals::pending()) << strsignal(sig);
        ::raise(sig);  // blocked: stays pending, the program is not killed
        EXPECT_FALSE(TSignals::pending()) << strsignal(sig);
        sigset_t old;
        pthread_sigmask(SIG_SETMASK, TSignals::waitMask(), &old);  // as the backend's sleep does
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        EXPECT_TRUE(TSignals::pending()) << strsignal(sig);
        app->run();  // ends at once: no input needed
        TSignals::clear();
    }
    // A reader that went away makes the write fail, not the program die.
    ::raise(SIGPIPE);
    EXPECT_FALSE(TSignals::pending());
}

TEST_F(ProgramTest, TheScreenFollowsTheTerminalSizeAndSurvivesTinyOnes)
{
    be->onDrained = nullptr;
    be->setSize({100, 30});
    app->run();
    EXPECT_EQ(app->deskTop->getBounds(), TRect(0, 1, 100, 29));
    EXPECT_EQ(static_cast<TView*>(app->statusLine)->getBounds(), TRect(0, 29, 100, 30));
    EXPECT_EQ(static_cast<TView*>(app->menuBar)->size.x, 100);
    EXPECT_EQ(be->frameSize(), (TPoint{100, 30}));
    EXPECT_EQ(be->line(29).substr(0, 12), " Alt-X Exit ");
    EXPECT_EQ(be->ch(99, 28), 0xB0);

    for (TPoint tiny : {TPoint{1, 1}, TPoint{0, 0}, TPoint{3, 2}, TPoint{-5, 7}}) {
        be->setSize(tiny);
        app->run();
    }
    be->setSize({80, 25});
    app->run();
    EXPECT_EQ(app->deskTop->getBounds(), TRect(0, 1, 80, 24));
    EXPECT_EQ(static_cast<TView*>(app->statusLine)->getBounds(), TRect(0, 24, 80, 25));
    EXPECT_EQ(be->line(24).substr(0, 12), " Alt-X Exit ");
}

int hookCalls = 0;
TIdleWait countingHook()
{
    ++hookCalls;
    return TIdleWait{};
}

TEST_F(ProgramTest, EachIdlePassFlushesOnceAndAsksTheWaitHook)
{
    hookCalls = 0;
    TProgram::idleWaitHook = countingHook;
    int passes = 0;
    be->onDrained = [&](TMemoryBackend& m) {
        if (++passes < 5) {
            EXPECT_EQ(m.flushCount(), m.waitCount()) << "one flush before every sleep";
            return;  // nothing queued: the loop sleeps again
        }
        m.onDrained = nullptr;
        m.pushKey(kbAltX);
    };
    be->pushChar('x');
    app->run();
    TProgram::idleWaitHook = nullptr;
    EXPECT_EQ(hookCalls, be->waitCount());
    EXPECT_EQ(be->flushCount(), be->waitCount());
}

// A flush hands the backend the cells drawn since the last one: a cell
// written into the buffer behind the views' backs never shows, one written
// through TScreen::cell does, and a new size counts as drawn all over.
TEST_F(ProgramTest, TheBackendSeesWhatWasMarkedDrawn)
{
    be->onDrained = nullptr;
    app->run();
    const uchar shown = be->ch(40, 12);
    TScreen::buffer[12 * 80 + 40].ch = '#';
    TScreen::flush();
    EXPECT_EQ(be->ch(40, 12), shown) << "written and not marked";
    TScreen::cell(39, 12)->ch = '#';
    TScreen::cell(41, 12)->ch = '#';
    TScreen::flush();
    EXPECT_EQ(be->text(39, 12, 3), "###") << "a row's span runs from its first cell marked to its last";
    EXPECT_TRUE(TScreen::drawn.empty());

    be->setSize({90, 30});
    app->run();
    EXPECT_EQ(be->frameSize(), (TPoint{90, 30}));
    EXPECT_EQ(be->ch(89, 28), 0xB0) << "the whole new frame";
}

TEST_F(ProgramTest, TheCursorFollowsTheFocusedView)
{
    auto* w = new TWindow(TRect(10, 5, 40, 15), "w", 1);
    auto* v = new TView(TRect(2, 3, 12, 4));
    v->options |= ofSelectable;
    w->insert(v);
    v->setCursor(4, 0);
    v->showCursor();
    app->deskTop->insert(w);
    be->onDrained = nullptr;
    app->run();
    EXPECT_TRUE(be->cursorVisible());
    EXPECT_EQ(be->cursor(), (TPoint{10 + 2 + 4, 1 + 5 + 3}));

    app->deskTop->insert(new TWindow(TRect(0, 0, 80, 23), "cover", 2));
    app->run();
    EXPECT_FALSE(be->cursorVisible()) << "the view lost the focus";
}

TEST_F(ProgramTest, DestroyingTheApplicationClosesTheBackend)
{
    be->pushKey(kbAltX);
    app->run();
    app.reset();
    EXPECT_EQ(TMemoryBackend::current(), nullptr);
    EXPECT_EQ(TProgram::application, nullptr);
    EXPECT_EQ(TProgram::deskTop, nullptr);
}

}  // namespace

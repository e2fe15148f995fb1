// rdsctl's shell on the in-memory backend: menu bar, status line and hints,
// the About box, and the communication task running in idle time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/commnotice.h"
#include "pc/testclock.h"
#include "rdsctl/commands.h"
#include "rdsctl/rdscontrolapp.h"
#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/twindow.h"
#include "tv/tscreen.h"
#include "tv/tstatusline.h"

namespace {

struct HintCase {
    ushort helpCtx;
    const char* hint;
};

const HintCase hintCases[] = {
    {cmShowStatus, "Current programme status"},
    {cmShowRadioText, "Radiotext"},
    {cmShowPsNames, "Programme service names"},
    {cmShowSettings, "RDS Coder permanent settings"},
    {cmShowComm, "RS232 Communication info"},
    {cmShowHardware, "Hardware control & status"},
    {hcSystemMenu, "System menu"},
    {hcExit, "Exit to DOS"},
    {cmAbout, "Version & Copyright info"},
    {hcWindows, "Open & arrange windows"},
    {hcResize, "Change size or position of the active window"},
    {hcZoom, "Enlarge or restore the size of the active window"},
    {hcNext, "Make the next window active"},
    {hcClose, "Close the active window"},
    {hcTile, "Tile windows on the desktop"},
    {hcCascade, "Cascade windows on the desktop"},
    {hcNoContext, ""},
    {1002, ""},  // a control with a help context of its own shows no hint
};

TEST(HintStatusLine, MapsEveryHelpContextOfTheTable)
{
    std::unique_ptr<TStatusLine> line(RdsControlApp::initStatusLine(TRect(0, 0, 80, 25)));
    for (const HintCase& c : hintCases)
        EXPECT_STREQ(line->hint(c.helpCtx), c.hint) << "help context " << c.helpCtx;
}

// Counts the link's poll cycles on their way to the application.
int commStates = 0;
void (*forwardBroadcast)(std::uint16_t, void*) = nullptr;
void countingBroadcast(std::uint16_t command, void* info)
{
    if (command == cmCommState)
        ++commStates;
    forwardBroadcast(command, info);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TMemoryBackend::nextSize = {80, 25};
        forwardBroadcast = commBroadcast;
        commBroadcast = &countingBroadcast;
        commStates = 0;
        app = std::make_unique<RdsControlApp>();
        be = TMemoryBackend::current();
    }
    void TearDown() override
    {
        app.reset();
        commBroadcast = forwardBroadcast;
    }
    std::string line(int y)
    {
        TScreen::flush();
        return be->line(y);
    }

    // No coder on the line; every read of the clock moves it on, so the
    // task's waits run into their time-outs without real time passing.
    pc::TestClock clock;
    std::unique_ptr<RdsControlApp> app;
    TMemoryBackend* be = nullptr;
};

TEST_F(ShellTest, StartsWithMenuBarAndStatusLine)
{
    EXPECT_EQ(line(0).substr(0, 22), "  \xF0  RDS data  Windows");
    EXPECT_EQ(line(24).substr(0, 12), " Alt-X Exit ");
}

TEST_F(ShellTest, F10OpensTheMenuAndTheHighlightedItemGivesTheHint)
{
    be->pushKey(kbF10);
    be->pushKey(kbEnter);
    std::string aboutHint, quitHint;
    int step = 0;
    be->onDrained = [&](TMemoryBackend& m) {
        TScreen::flush();
        if (step == 0) {
            aboutHint = m.line(24);
            m.pushKey(kbDown);
        } else if (step == 1) {
            quitHint = m.line(24);
            m.pushKey(kbEsc);
            m.pushKey(kbAltX);
        }
        ++step;
    };
    app->run();
    EXPECT_NE(aboutHint.find("Version & Copyright info"), std::string::npos) << aboutHint;
    EXPECT_NE(quitHint.find("Exit to DOS"), std::string::npos) << quitHint;
}

TEST_F(ShellTest, AboutBoxShowsItsTextsWhileTheLinkKeepsRunning)
{
    be->pushKey(kbF10);
    be->pushKey(kbEnter);
    be->pushKey(kbEnter);  // "About"
    std::string screen, topRow;
    int statesWhenOpened = -1;
    int drained = 0;
    be->onDrained = [&](TMemoryBackend& m) {
        if (statesWhenOpened < 0) {
            TScreen::flush();
            screen = m.dump();
            topRow = m.line(5);
            statesWhenOpened = commStates;
        }
        // Leave the box open for many idle passes, then close it and quit.
        if (++drained == 2000) {
            m.pushKey(kbEnter);
            m.pushKey(kbAltX);
        }
    };
    app->run();

    for (const char* text : {"About", "TEVAR", "Orvanetics", "Control program for RDS coder Q47",
                             "Version  1.00", " OK "})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    // Centred on the desktop: the 42 x 14 box starts at column 19, row 5.
    EXPECT_EQ(topRow.substr(19, 2), "\xC9\xCD") << topRow;
    EXPECT_EQ(topRow.substr(60, 1), "\xBB") << topRow;
    EXPECT_GT(commStates, statesWhenOpened) << "idle stopped while the modal box ran";
}

TWindow* windowWithHelp(ushort helpCtx)
{
    TView* v = TProgram::deskTop->first();
    for (short i = 0; v != nullptr && i < 64; ++i, v = v->nextView())
        if (auto* w = dynamic_cast<TWindow*>(v); w != nullptr && w->helpCtx == helpCtx)
            return w;
    return nullptr;
}

TEST_F(ShellTest, WindowCommandsBringTheirWindowToTheFrontAsCommandOrBroadcast)
{
    TWindow* comm = windowWithHelp(cmShowComm);
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ((comm->flags & wfClose), 0) << "a permanent window shows no close icon";

    for (ushort what : {evCommand, evBroadcast}) {
        TWindow* cover = new TWindow(comm->getBounds(), "Cover", wnNoNumber);
        TProgram::deskTop->insert(cover);
        ASSERT_EQ(TProgram::deskTop->first(), cover);

        message(app.get(), what, cmShowComm, nullptr);
        EXPECT_EQ(TProgram::deskTop->first(), comm) << "event class " << what;
        EXPECT_EQ(TProgram::deskTop->current, comm);
        const TRect before = comm->getBounds();
        message(app.get(), what, cmShowComm, nullptr);  // already in front: nothing changes
        EXPECT_EQ(comm->getBounds(), before);
        EXPECT_EQ(TProgram::deskTop->first(), comm);

        TProgram::deskTop->remove(cover);
        delete cover;
    }
}

TEST_F(ShellTest, PermanentWindowIgnoresClose)
{
    TWindow* comm = windowWithHelp(cmShowComm);
    ASSERT_NE(comm, nullptr);
    comm->select();
    TEvent e;
    e.what = evCommand;
    e.message.command = cmClose;
    e.message.infoPtr = nullptr;
    comm->handleEvent(e);
    EXPECT_EQ(windowWithHelp(cmShowComm), comm);
    EXPECT_EQ(comm->owner, TProgram::deskTop);
}

TEST_F(ShellTest, ActiveWindowGivesItsHint)
{
    be->pushKey(kbF6);  // nothing else to move to: the communication window stays active
    std::string status;
    be->onDrained = [&](TMemoryBackend& m) {
        TScreen::flush();
        status = m.line(24);
        m.onDrained = nullptr;
    };
    app->run();
    EXPECT_NE(status.find("RS232 Communication info"), std::string::npos) << status;
}

}  // namespace

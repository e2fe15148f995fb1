// rdsctl's shell on the in-memory backend: menu bar, status line and hints,
// the About box, and the communication task running in idle time.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link/commnotice.h"
#include "link/serialport.h"
#include "pc/hostline.h"
#include "pc/pc.h"
#include "pc/platform.h"
#include "pc/testclock.h"
#include "rdsctl/commands.h"
#include "views/applicationlink.h"
#include "views/statusnotes.h"
#include "rdsctl/rdscontrolapp.h"
#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/twindow.h"
#include "tv/tscreen.h"
#include "tests/views/shellhints.h"
#include "tv/tstatusline.h"

namespace {

std::string rtrim(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A status line that shows hint, and after it at most the mark that the
// coder does not answer (nobody answers here; and whether the mark has come
// yet depends on how long the test has run).
bool hintThenSilence(const std::string& line, const std::string& hint)
{
    const std::string rest = rtrim(line.substr(std::min(line.size(), hint.size())));
    return line.starts_with(hint) && (rest.empty() || rest.ends_with(" No answer from the coder"));
}

// Why the coder's line is silent takes the hint's place; a long device path
// (the stable by-id names) is cut at its start, so the reason stays whole.
struct ProblemCase {
    const char* path;
    const char* shown;
};

const ProblemCase problemCases[] = {
    {"/nonexistent/ttyUSB0", "COM1: open /nonexistent/ttyUSB0: No such file or directory"},
    {"/nonexistent/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
     "COM1: open /nonexistent/serial/by-id...: No such file or directory"},
};

TEST(HintStatusLine, ShowsWhyTheCodersLineIsSilentInPlaceOfTheHint)
{
    for (const ProblemCase& c : problemCases) {
        SCOPED_TRACE(c.path);
        ASSERT_FALSE(pc::openDevice(1, c.path));
        std::unique_ptr<TStatusLine> line(RdsControlApp::initStatusLine(TRect(0, 0, 80, 25)));
        for (ushort helpCtx : {ushort(hcNoContext), ushort(cmShowComm), ushort(hcExit)})
            EXPECT_STREQ(line->hint(helpCtx), c.shown) << "help context " << helpCtx;
        EXPECT_LE(std::strlen(c.shown), 80u - 14u);  // " Alt-X Exit " and the bar
    }
    pc::attachLine(1, nullptr);
    pc::pokeBios(0, 0x3F8);  // as the test machine starts, for coderPort's next users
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
        forwardBroadcast = broadcastToApplication;   // as the program connects them
        commBroadcast = &countingBroadcast;
        commStates = 0;
        app = std::make_unique<RdsControlApp>();
        be = TMemoryBackend::current();
    }
    void TearDown() override
    {
        app.reset();
        commBroadcast = nullptr;
    }
    std::string line(int y)
    {
        TScreen::flush();
        return be->line(y);
    }
    // Runs the program until the queued input is handled, then quits; the
    // status line as it was then.
    std::string statusOnceHandled()
    {
        std::string status;
        be->onDrained = [&](TMemoryBackend& m) {
            status = rtrim(line(24));
            m.onDrained = nullptr;
            m.pushKey(kbAltX);
        };
        app->run();
        return status;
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

// The status line's hint for what the operator has before him: the front
// window, the highlighted menu title or item, the focused control (the menu
// that both shells have: tests/views/shellhints.h).
const std::vector<HintCase> ownHints = {
    {"at the start: the RDS status window in front", {}, "Current programme status"},
    {"RDS data: Status", {kbAltR}, "Current programme status"},
    {"RDS data: Settings", {kbAltR, kbDown}, "RDS Coder permanent settings"},
    {"RDS data: PS Names", {kbAltR, kbDown, kbDown}, "Programme service names"},
    {"RDS data: Text", {kbAltR, kbDown, kbDown, kbDown}, "Radiotext"},
    {"RDS data: Hardware", {kbAltR, kbUp, kbUp}, "Hardware control & status"},
    {"RDS data: Communication", {kbAltR, kbUp}, "RS232 Communication info"},
    {"the Settings window in front", {kbAltR, 't'}, "RDS Coder permanent settings"},
    {"the PS names window in front", {kbAltR, 'p'}, "Programme service names"},
    {"the radiotext window in front", {kbAltR, 'e'}, "Radiotext"},
    {"the Hardware window in front", {kbAltR, 'h'}, "Hardware control & status"},
    {"the Communication window in front", {kbAltR, 'c'}, "RS232 Communication info"},
    {"F6: the next window", {kbF6}, "RS232 Communication info"},
    {"the status window's programme types", {kbAltP},
     "Arrows: sent after 1 s at rest; Space: at once; Alarm: Space/Enter"},
};

TEST_F(ShellTest, TheStatusLineGivesTheHintOfWhatTheOperatorHasBeforeHim)
{
    for (const HintCase& c : withSharedMenu(ownHints)) {
        SCOPED_TRACE(c.how);
        app.reset();
        TMemoryBackend::nextSize = {80, 25};
        app = std::make_unique<RdsControlApp>();
        be = TMemoryBackend::current();
        for (ushort k : c.keys)
            be->pushKey(k);
        const std::string status = statusOnceHandled();
        EXPECT_TRUE(hintThenSilence(status, std::string(" Alt-X Exit \xB3 ") + c.hint)) << status;
    }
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

TEST_F(ShellTest, StatusLineSaysWhyTheLineIsSilentUntilTheDeviceOpens)
{
    char dirTemplate[] = "/tmp/rds-XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string path = dir + "/coder";
    ASSERT_FALSE(pc::openDevice(1, path));  // the coder is not plugged in yet

    // Poll cycles into the void until the status line tells; a menu opened
    // meanwhile keeps its items' hints. Then the device appears and its
    // next attempt comes due.
    int master = -1;
    std::string whileMissing, inMenu, afterMenu, whenOpen;
    int step = 0, drained = 0;
    be->onDrained = [&](TMemoryBackend& m) {
        TScreen::flush();
        const std::string status = rtrim(m.line(24));
        const bool told = status.find("COM1:") != std::string::npos;
        if (++drained == 5000) {  // what it shows then fails the test
            step = 4;
            m.pushKey(kbAltX);
        }
        switch (step) {
        case 0:
            if (told) {
                whileMissing = status;
                m.pushKey(kbF10);
                m.pushKey(kbEnter);
                ++step;
            }
            break;
        case 1:
            inMenu = status;
            m.pushKey(kbEsc);
            ++step;
            break;
        case 2:
            afterMenu = status;
            master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
                ::symlink(ptsname(master), path.c_str()) != 0)
                m.pushKey(kbAltX);
            clock.advance(pc::HostLine::reopenIntervalNs);
            ++step;
            break;
        case 3:
            if (!told) {
                whenOpen = status;
                m.pushKey(kbAltX);
                ++step;
            }
            break;
        }
    };
    app->run();

    const std::string told = " Alt-X Exit \xB3 COM1: open " + path + ": No such file or directory";
    EXPECT_EQ(whileMissing, told);
    EXPECT_TRUE(hintThenSilence(inMenu, " Alt-X Exit \xB3 Version & Copyright info")) << inMenu;
    EXPECT_EQ(afterMenu, told);
    // The RDS status window is in front.
    EXPECT_TRUE(hintThenSilence(whenOpen, " Alt-X Exit \xB3 Current programme status")) << whenOpen;
    EXPECT_EQ(SerialPort::lineProblem(), "");

    pc::attachLine(1, nullptr);
    pc::pokeBios(0, 0x3F8);
    if (master >= 0)
        ::close(master);
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
}

TEST_F(ShellTest, TheCodersSilenceShowsWithAMenuOpenAndAMessageStandsForItsFewSeconds)
{
    CommNotice silent{coderSilent, nullptr}, answers{coderAnswers, nullptr};
    message(app.get(), evBroadcast, cmCommHealth, &silent);
    const std::string said = "Amplitude 40952: at most 4095";
    std::string inMenu, withMessage, later;
    std::int32_t messageAt = 0;
    int step = 0;
    be->pushKey(kbF10);
    be->onDrained = [&](TMemoryBackend& m) {
        const std::string status = rtrim(line(24));
        switch (step++) {
        case 0:
            inMenu = status;
            m.pushKey(kbEsc);
            break;
        case 1:
            statusMessage(said);
            messageAt = pc::ticks();
            withMessage = rtrim(line(24));
            break;
        default:
            // The link's cycles come and go meanwhile (no coder answers).
            if (pc::ticks() - messageAt > messageTicks + 20) {
                later = status;
                m.onDrained = nullptr;
                m.pushKey(kbAltX);
            }
            break;
        }
    };
    app->run();
    message(app.get(), evBroadcast, cmCommHealth, &answers);
    EXPECT_TRUE(inMenu.ends_with(" No answer from the coder")) << inMenu;
    EXPECT_NE(inMenu.find("System menu"), std::string::npos) << inMenu;
    EXPECT_NE(withMessage.find(" \xB3 " + said), std::string::npos) << withMessage;
    EXPECT_EQ(later.find(said), std::string::npos) << later;
}

TEST_F(ShellTest, ACharacterTheCodePageLacksIsToldNotDroppedWithoutAWord)
{
    TEvent typed;
    typed.what = evCommand;
    typed.message.command = cmCharNotInCodePage;
    typed.message.infoLong = 0x20AC;   // what the terminal backend makes of a typed euro sign
    be->pushEvent(typed);
    EXPECT_EQ(statusOnceHandled(), " Alt-X Exit \xB3 The euro sign (U+20AC) is not in code page 437");
}

}  // namespace

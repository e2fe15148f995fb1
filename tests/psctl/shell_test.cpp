// psctl's shell on the in-memory screen: menus and hints, the windows and
// where they stand, the clock and the list indicator on the top line, the
// once-a-second cmTimeTick with the whole time value, and the event loop's
// wait for the next second.
#include <gtest/gtest.h>

#include <time.h>

#include <string>
#include <vector>

#include "link/commnotice.h"
#include "views/applicationlink.h"
#include "psctl/codersettingswindow.h"
#include "psctl/wallclock.h"
#include "tests/psctl/psctlapp.h"
#include "tv/tdesktop.h"
#include "tests/views/shellhints.h"
#include "tv/tstatusline.h"
#include "tv/twindow.h"

namespace {

using namespace psctltest;

// Counts the time broadcasts that reach the desktop's windows.
class TickProbe : public TView {
public:
    TickProbe() : TView(TRect(0, 0, 0, 0)) { eventMask |= evBroadcast; }
    void handleEvent(TEvent& event) override
    {
        if (event.what == evBroadcast && event.message.command == cmTimeTick)
            times.push_back(timeTickTime(event));
    }
    std::vector<std::time_t> times;
};

class ShellTest : public PsctlAppTest {};

TEST_F(ShellTest, StartsWithMenusWindowsAndABlankTopLineRight)
{
    start();
    EXPECT_EQ(line(0).substr(0, 22), "  \xF0  RDS data  Windows");
    EXPECT_EQ(line(0).substr(53, 26), std::string(26, ' ')) << "indicator and clock are blank before the first idle pass";
    EXPECT_EQ(line(24).substr(0, 12), " Alt-X Exit ");
    // Communication status at desktop (1, 0), Abused PS at (7, 1) in front of it.
    EXPECT_EQ(be->ch(1, 1), 0xDA);
    EXPECT_EQ(be->ch(7, 2), 0xC9);
    EXPECT_EQ(be->ch(77, 23), 0xBC);
    EXPECT_EQ(TProgram::deskTop->current, static_cast<TView*>(window));
    for (TWindow* w : {app->commWindow, static_cast<TWindow*>(app->scheduleWindow)})
        EXPECT_EQ(w->flags & wfClose, 0) << "a permanent window has no close icon";
    EXPECT_EQ(app->commWindow->helpCtx, cmShowComm);
    EXPECT_EQ(window->helpCtx, cmShowSchedule);
    std::string status;
    run({[&](TMemoryBackend& m) { status = m.line(24); }});
    EXPECT_NE(status.find("Non-EBU PS service names"), std::string::npos) << "the Abused PS window is active";
}

// The status line's hint for what the operator has before him: the front
// window, the highlighted menu title or item (the menu that both shells
// have: tests/views/shellhints.h; the Settings window's inputs: below).
const std::vector<HintCase> ownHints = {
    {"at the start: the Abused PS window in front", {}, "Non-EBU PS service names"},
    {"RDS data: PS Names", {kbAltR}, "Non-EBU PS service names"},
    {"RDS data: Hardware", {kbAltR, kbDown}, "Coder settings"},
    {"RDS data: Communication", {kbAltR, kbUp}, "RS232 Communication info"},
    {"the Communication window in front", {kbAltR, 'c'}, "RS232 Communication info"},
};

TEST_F(ShellTest, TheStatusLineGivesTheHintOfWhatTheOperatorHasBeforeHim)
{
    for (const HintCase& c : withSharedMenu(ownHints)) {
        SCOPED_TRACE(c.how);
        app.reset();
        start();
        std::string status;
        run({[&](TMemoryBackend& m) {
                 for (ushort k : c.keys)
                     m.pushKey(k);
             },
             [&](TMemoryBackend& m) { status = m.line(24); }});
        status.erase(status.find_last_not_of(' ') + 1);
        EXPECT_EQ(status, std::string(" Alt-X Exit \xB3 ") + c.hint);
    }
}

TEST_F(ShellTest, ClockShowsTheLocalTimeWithATwoDigitDay)
{
    FakeWallClock::now = 757584307;  // Mon 1994-01-03 09:05:07 CET
    start();
    std::vector<std::string> clock;
    run({[&](TMemoryBackend& m) {
             clock.push_back(m.line(0).substr(55, 25));
             FakeWallClock::now = 1729992600;  // Sun 2024-10-27 02:30:00 CET
         },
         [&](TMemoryBackend& m) { clock.push_back(m.line(0).substr(55, 25)); }});
    EXPECT_EQ(clock[0], "Mon Jan 03 09:05:07 1994 ");
    EXPECT_EQ(clock[1], "Sun Oct 27 02:30:00 2024 ");
    EXPECT_EQ(clockText(757584307), "Mon Jan 03 09:05:07 1994\n");
}

TEST_F(ShellTest, OneTickASecondCarryingTheWholeTimeValue)
{
    start();
    auto* probe = new TickProbe;
    TProgram::deskTop->insert(probe);
    const std::time_t past2038 = std::time_t{1} << 33;  // beyond any 32-bit field
    run({[](TMemoryBackend&) {}, [](TMemoryBackend&) {}, [](TMemoryBackend&) {},  // idle passes in one second
         [&](TMemoryBackend&) { FakeWallClock::now = past2038; },
         [](TMemoryBackend&) {}});
    EXPECT_EQ(probe->times, (std::vector<std::time_t>{monday0900, past2038}));
}

TEST_F(ShellTest, IndicatorShowsTheStarUntilAListIsAcknowledgedThenTheCircle)
{
    start(scheduleText({"0 0~AB"}));
    std::vector<std::string> marks;
    auto look = [&](TMemoryBackend& m) { marks.push_back(m.text(53, 0, 1)); };
    std::vector<std::function<void(TMemoryBackend&)>> steps{look};
    // The coder never answers: the list stays queued and the star stays.
    for (int i = 0; i < 50; ++i)
        steps.push_back([](TMemoryBackend&) {});
    steps.push_back(look);
    steps.push_back([&](TMemoryBackend&) { message(app.get(), evBroadcast, cmPsListSent, nullptr); });
    steps.push_back(look);
    run(steps);
    EXPECT_EQ(marks, (std::vector<std::string>{"\x0F", "\x0F", "\x09"}));
}

TEST_F(ShellTest, WindowCommandsBringTheirWindowToTheFront)
{
    start();
    for (ushort what : {evCommand, evBroadcast}) {
        message(app.get(), what, cmShowComm, nullptr);
        EXPECT_EQ(TProgram::deskTop->first(), static_cast<TView*>(app->commWindow)) << what;
        message(app.get(), what, cmShowSchedule, nullptr);
        EXPECT_EQ(TProgram::deskTop->first(), static_cast<TView*>(window)) << what;
    }
    message(app.get(), evCommand, cmShowHardware, nullptr);
    EXPECT_EQ(TProgram::deskTop->first(), static_cast<TView*>(app->settingsWindow));
}

TEST_F(ShellTest, SettingsWindowAtColumnOneOnTheDesktopsLastRowWithItsHints)
{
    start();
    TWindow* settings = app->settingsWindow;
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(dynamic_cast<CoderSettingsWindow*>(settings), nullptr);
    // Desktop rows 0..22 (screen rows 1..23): 17 rows high, its lower edge
    // on the last one.
    EXPECT_EQ(settings->getBounds(), TRect(1, 6, 61, 23));
    EXPECT_EQ(settings->helpCtx, cmShowHardware);
    EXPECT_EQ(settings->flags & wfClose, 0);
    EXPECT_EQ(TProgram::deskTop->current, static_cast<TView*>(window)) << "behind the others";

    // The "Hardware" menu item brings it forward; each input shows its hint.
    std::vector<std::string> hints;
    auto look = [&](TMemoryBackend& m) { hints.push_back(m.line(24).substr(12, 40)); };
    run({[](TMemoryBackend& m) {
             m.pushKey(kbAltR);    // "PS Names" highlighted
             m.pushKey(kbDown);
             m.pushKey(kbEnter);   // "~H~ardware"
         },
         [&](TMemoryBackend& m) {
             look(m);
             m.pushKey(kbAltA);
         },
         [&](TMemoryBackend& m) {
             look(m);
             m.pushKey(kbAltH);
         },
         [&](TMemoryBackend& m) {
             look(m);
             m.pushKey(kbAltI);
         },
         look});
    auto pad = [](std::string s) {
        s.insert(0, "\xB3 ");
        s.resize(40, ' ');
        return s;
    };
    EXPECT_EQ(hints, (std::vector<std::string>{pad("Coder settings"), pad("Amplitude in 0.5 mv Vpp units"),
                                               pad("Phase in degrees"), pad("Goes out as PI 0000")}));
    EXPECT_EQ(TProgram::deskTop->first(), static_cast<TView*>(settings));
}

TEST_F(ShellTest, MenuAndAboutBox)
{
    start();
    std::string menu, about;
    run({[](TMemoryBackend& m) {
             m.pushKey(kbF10);
             m.pushKey(kbEnter);
         },
         [&](TMemoryBackend& m) {
             menu = m.dump();
             m.pushKey(kbEnter);  // About
         },
         [&](TMemoryBackend& m) {
             about = m.dump();
             m.pushKey(kbEnter);
         }});
    for (const char* s : {"About", "Exit to DOS", "Alt-X", "Version & Copyright info"})
        EXPECT_NE(menu.find(s), std::string::npos) << s << "\n" << menu;
    for (const char* s : {"TEVAR", "Orvanetics", "Control program for RDS coder Q47VRT2", "Version  1.00"})
        EXPECT_NE(about.find(s), std::string::npos) << s << "\n" << about;
}

TEST_F(ShellTest, RdsDataMenuListsPsctlsWindows)
{
    start();
    std::string menu;
    run({[](TMemoryBackend& m) {
             m.pushKey(kbF10);
             m.pushKey(kbRight);
             m.pushKey(kbDown);
         },
         [&](TMemoryBackend& m) {
             menu = m.dump();
             m.pushKey(kbEsc);
             m.pushKey(kbEsc);
         }});
    for (const char* s : {"PS Names", "Hardware", "Communication"})
        EXPECT_NE(menu.find(s), std::string::npos) << s << "\n" << menu;
    EXPECT_EQ(menu.find("Status"), std::string::npos);
}

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TEST(PsctlIdleWait, WakesAtTheNextWholeSecondOfTheWallClock)
{
    FakeWallClock wall(1000);
    for (long ns : {0L, 250000000L, 999000000L}) {
        FakeWallClock::nanoseconds = ns;
        const std::int64_t before = monotonicNs();
        const TIdleWait w = psctlIdleWait();
        const std::int64_t after = monotonicNs();
        ASSERT_GE(w.deadlineNs, 0);
        // The link may want to be woken earlier, never later.
        EXPECT_LE(w.deadlineNs, after + (1000000000 - ns)) << ns;
        if (linkIdleWait().deadlineNs < 0) {
            EXPECT_GE(w.deadlineNs, before + (1000000000 - ns)) << ns;
        }
    }
}

}  // namespace

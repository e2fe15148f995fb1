// The shell's permanent windows: their creation order, places and help
// contexts, the menu that brings each to the front (by keyboard and by
// mouse), their hints, that none can be closed, and all of them filled with
// the coder's values once the link runs.
#include <gtest/gtest.h>

#include <cstring>

#include "link/replyitems.h"
#include "rdsctl/commands.h"
#include "rdsctl/psnameswindow.h"
#include "rdsctl/radiotextwindow.h"
#include "rdsctl/rdssettingswindow.h"
#include "rdsctl/rdsstatuswindow.h"
#include "tests/rdsctl/rdsctlfixture.h"
#include "tv/tkeys.h"
#include "tv/tstatusline.h"
#include "views/commstatuswindow.h"
#include "views/hardwarewindow.h"

namespace {

struct WindowCase {
    ushort command;      // also the window's help context
    TRect bounds;        // on the desktop
    char menuLetter;     // its item in "~R~DS data"
    int menuRow;         // the item's screen row in the open menu
    const char* hint;
};

// Front to back, as created: the last one inserted is in front.
const WindowCase windows[] = {
    {cmShowStatus, TRect(1, 1, 49, 18), 's', 2, "Current programme status"},
    {cmShowRadioText, TRect(0, 6, 76, 17), 'e', 5, "Radiotext"},
    {cmShowPsNames, TRect(47, 1, 78, 17), 'p', 4, "Programme service names"},
    {cmShowSettings, TRect(1, 2, 76, 21), 't', 3, "RDS Coder permanent settings"},
    {cmShowHardware, TRect(8, 8, 68, 23), 'h', 6, "Hardware control & status"},
    {cmShowComm, TRect(5, 0, 55, 5), 'c', 7, "RS232 Communication info"},
};

class ShellWindowsTest : public RdsctlTest {
protected:
    TWindow* front() { return dynamic_cast<TWindow*>(TProgram::deskTop->first()); }
    std::string statusLine()
    {
        app->TProgram::idle();   // where the hint is brought up to date
        return text(0, 24, 80);
    }
    // Runs the event loop over what is queued, and the command a menu put
    // back (no link involved).
    void runQueued()
    {
        be->onDrained = [](TMemoryBackend&) {};
        for (int idlePasses = 0; idlePasses < 2;) {
            if (be->queueEmpty())
                ++idlePasses;
            TEvent e;
            app->getEvent(e);
            if (e.what != evNothing)
                app->handleEvent(e);
        }
        be->onDrained = nullptr;
    }
};

TEST_F(ShellWindowsTest, CreatedInOrderAtTheirPlacesWithTheirHelpContexts)
{
    TView* v = TProgram::deskTop->first();
    for (const WindowCase& c : windows) {
        SCOPED_TRACE(c.hint);
        auto* w = dynamic_cast<TWindow*>(v);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->helpCtx, c.command);
        EXPECT_EQ(w->getBounds(), c.bounds);
        EXPECT_EQ(w->flags & wfClose, 0) << "no close icon";
        EXPECT_TRUE(w->state & sfVisible);
        v = v->nextView();
    }
    EXPECT_EQ(dynamic_cast<TWindow*>(v), nullptr) << "six windows, then the background";
    EXPECT_EQ(TProgram::deskTop->current, window<RdsStatusWindow>(cmShowStatus));
    EXPECT_NE(window<HardwareWindow>(cmShowHardware), nullptr);
    EXPECT_NE(window<CommStatusWindow>(cmShowComm), nullptr);
    EXPECT_NE(window<PsNamesWindow>(cmShowPsNames), nullptr);
    EXPECT_NE(window<RadioTextWindow>(cmShowRadioText), nullptr);
    EXPECT_NE(window<RdsSettingsWindow>(cmShowSettings), nullptr);
    // The Hardware window's lower edge on the desktop's last row.
    EXPECT_EQ(window<TWindow>(cmShowHardware)->getBounds().b.y, TProgram::deskTop->size.y);
}

TEST_F(ShellWindowsTest, EachComesToTheFrontFromTheMenuByKeyboardAndByMouseAndShowsItsHint)
{
    for (bool mouse : {false, true}) {
        for (auto it = std::rbegin(windows); it != std::rend(windows); ++it) {
            const WindowCase& c = *it;
            SCOPED_TRACE(testing::Message() << c.hint << (mouse ? " by mouse" : " by keyboard"));
            if (mouse) {
                click(6, 0);   // "RDS data"
                click(8, c.menuRow);
            } else {
                be->pushKey(kbAltR);
                be->pushChar(static_cast<uchar>(c.menuLetter));
            }
            runQueued();
            TWindow* w = window<TWindow>(c.command);
            EXPECT_EQ(front(), w);
            EXPECT_EQ(TProgram::deskTop->current, w);
            EXPECT_EQ(w->getBounds(), c.bounds) << "moved to the front, not elsewhere";
            EXPECT_NE(statusLine().find(c.hint), std::string::npos) << statusLine();
            // The frame shows no close icon.
            EXPECT_EQ(text(c.bounds.a.x, c.bounds.a.y + 1, 6).find("[\xFE]"), std::string::npos);
        }
    }
}

TEST_F(ShellWindowsTest, NoWindowCanBeClosed)
{
    for (const WindowCase& c : windows) {
        SCOPED_TRACE(c.hint);
        show(c.command);
        TEvent e;
        e.what = evCommand;
        e.message.command = cmClose;
        e.message.infoPtr = nullptr;
        app->handleEvent(e);
        TWindow* w = window<TWindow>(c.command);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->owner, TProgram::deskTop);
        EXPECT_TRUE(w->state & sfVisible);
    }
}

TEST_F(ShellWindowsTest, EveryWindowTakesEveryKindOfBroadcastTheLinkSends)
{
    // Each window picks out what it shows; the others pass through it (an
    // error's info is its text, not a notice) and nothing goes out.
    const char* error = "No response";
    std::uint16_t word = 0x1234;
    CommNotice state{2, nullptr};
    message(app.get(), evBroadcast, cmCommState, &state);
    message(app.get(), evBroadcast, cmCommError, const_cast<char*>(error));
    AfListReply afList{};
    afList.count = 2;
    reply(1, &afList);
    for (std::uint16_t code : {3, 4, 5})
        reply(code, &word);
    for (std::uint16_t code : {16, 17, 48, 160, 175})
        reply(code);
    for (std::uint16_t sub : {4, 5})
        extReply(sub, &word);
    message(app.get(), evBroadcast, cmCommError, nullptr);
    cycleStarts();
    EXPECT_EQ(commTask.queueHead(), nullptr);
    show(cmShowHardware);
    EXPECT_EQ(text(23, 20, 24), "*** No Communication ***");
}

TEST_F(ShellWindowsTest, AllWindowsShowTheCodersValuesOnceTheLinkRuns)
{
    ASSERT_TRUE(connect());
    // Behind the others, each has followed the reports; in front, it shows them.
    struct Shown {
        ushort command;
        int x, y;
        const char* text;
    };
    static const Shown shown[] = {
        {cmShowStatus, 19, 3, "Pop "},
        {cmShowStatus, 27, 14, "Music "},
        {cmShowStatus, 29, 16, "Off"},
        {cmShowRadioText, 9, 9, "Q47 RDS coder - simulated "},
        {cmShowRadioText, 9, 8, "Q47 RDS coder - simulated "},
        {cmShowRadioText, 33, 15, " A"},
        {cmShowPsNames, 68, 3, "Q47 SIM "},
        {cmShowPsNames, 68, 6, "Q47 SIM "},
        {cmShowPsNames, 68, 7, "RDS     "},
        {cmShowPsNames, 58, 16, "40    "},
        {cmShowSettings, 52, 4, "d3a1"},
        {cmShowSettings, 29, 5, "On "},
        {cmShowSettings, 59, 6, "Off"},
        {cmShowSettings, 66, 8, "0     "},
        {cmShowHardware, 28, 10, "2000"},
        {cmShowHardware, 49, 10, "0.0   "},
        {cmShowHardware, 23, 20, "DSP OK  Ext.Sync OFF  No DSP Reboots"},
        {cmShowHardware, 23, 21, "TPU Diff:0  Unlock:0"},
        {cmShowComm, 24, 3, "*** Communication OK ***"},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.text);
        show(s.command);
        EXPECT_EQ(text(s.x, s.y, static_cast<int>(std::strlen(s.text))), s.text);
    }
    EXPECT_TRUE(link->takeCommands().empty()) << "reports alone send nothing";
}

// The coder stops answering (the cable pulled): within a second the status
// line says so from every window, and every read-out
// turns gray; when the coder answers again the mark goes, and each read-out
// turns back as the coder reports its value again.
TEST_F(ShellWindowsTest, ADeadLinkShowsFromEveryWindowAndReadOutsAreMarkedUntilConfirmed)
{
    ASSERT_TRUE(connect());
    const TPoint piReadout{52, 4}, ptyReadout{19, 3}, taIndicator{29, 16};
    auto attr = [this](TPoint p) {
        TScreen::flush();
        return TScreen::cell(p.x, p.y)->attr;
    };
    show(cmShowSettings);
    const uchar confirmed = attr(piReadout);
    EXPECT_EQ(statusLine().find("No answer"), std::string::npos);

    const std::int64_t pulled = link->clock().now();
    link->coder().faults().setRate(Fault::silence, 1.0);
    ASSERT_TRUE(link->run(*app, [&] { return statusLine().find("No answer from the coder") != std::string::npos; }));
    EXPECT_LT(link->clock().now() - pulled, 1'000'000'000) << "within a second";
    EXPECT_TRUE(statusLine().ends_with(" No answer from the coder ")) << statusLine();
    EXPECT_NE(attr(piReadout), confirmed) << "the PI read-out is marked";
    for (ushort w : {ushort(cmShowStatus), ushort(cmShowHardware), ushort(cmShowComm)}) {
        show(w);
        EXPECT_TRUE(statusLine().ends_with(" No answer from the coder ")) << w;
    }
    show(cmShowStatus);
    EXPECT_NE(attr(ptyReadout), confirmed);
    EXPECT_NE(attr(taIndicator), confirmed);

    link->coder().faults().clear();
    ASSERT_TRUE(link->run(*app, [&] { return statusLine().find("No answer") == std::string::npos; }));
    // The coder's full report after the outage confirms what it reports.
    ASSERT_TRUE(link->runCycles(*app, 2));
    EXPECT_EQ(attr(ptyReadout), confirmed);
    EXPECT_EQ(attr(taIndicator), confirmed);
    show(cmShowSettings);
    EXPECT_EQ(attr(piReadout), confirmed);
}

}  // namespace

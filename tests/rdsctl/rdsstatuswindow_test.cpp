// The RDS status window: PTY, TA and music/speech as reported, and the
// operator's changes going out once, on their own.
#include "rdsctl/ptybuttons.h"
#include "rdsctl/rdsstatuswindow.h"

#include "rdsctl/commands.h"
#include "tests/rdsctl/rdsctlfixture.h"
#include "tv/tcheckboxes.h"
#include "tv/tkeys.h"
#include "tv/tradiobuttons.h"
#include "views/onoffindicator.h"

namespace {

std::string rtrimmedTo80(std::string s)
{
    s.resize(80, ' ');
    return s;
}

// The window's point (x, y) is the screen's (x + 1, y + 2).
class RdsStatusTest : public RdsctlTest {
protected:
    void SetUp() override
    {
        RdsctlTest::SetUp();
        win = window<RdsStatusWindow>(cmShowStatus);
        ASSERT_NE(win, nullptr);
    }
    std::string ptyReadout() { return text(19, 3, 28); }
    std::string msReadout() { return text(27, 14, 6); }
    std::string taIndicator() { return text(29, 16, 3); }
    // A PTY button's marker on the screen: 9 in the first column, 8 in the second.
    static TPoint ptyMarker(int item) { return item < 9 ? TPoint{5, 4 + item} : TPoint{26, 4 + item - 9}; }
    void clickPty(int item) { be->click(ptyMarker(item)); }
    void clickSpeech() { click(16, 14); }
    void clickMusic() { click(5, 14); }

    // Each key, then everyNs of the link's time.
    [[nodiscard]] bool typeAtPace(const std::vector<ushort>& keys, std::int64_t everyNs)
    {
        for (ushort k : keys) {
            be->pushKey(k);
            const std::int64_t until = link->clock().now() + everyNs;
            if (!link->run(*app, [&] { return link->clock().now() >= until; }))
                return false;
        }
        return true;
    }

    RdsStatusWindow* win = nullptr;
};

TEST_F(RdsStatusTest, StartsWithPlaceholdersAndSendsNothingBeforeAnyReport)
{
    EXPECT_EQ(win->getBounds(), TRect(1, 1, 49, 18));
    EXPECT_EQ(text(1, 2, 48).substr(18, 12), " RDS Status ");
    EXPECT_EQ(ptyReadout(), "**************" + std::string(14, ' '));
    EXPECT_EQ(msReadout(), "******");
    EXPECT_EQ(taIndicator(), "***");
    EXPECT_EQ(text(3, 3, 15), " Programme type");
    EXPECT_EQ(text(4, 4, 8), "(\x07) NONE");
    EXPECT_EQ(text(4, 14, 23), "(\x07) Music  ( ) Speech  ");
    EXPECT_EQ(text(4, 16, 25), "[ ] Traffic Announcement ");
    EXPECT_EQ(text(25, 11, 9), "( ) Alarm");
    // Cycles start, focus moves: with nothing changed, nothing is queued.
    cycleStarts();
    win->selectNext(False);
    cycleStarts();
    EXPECT_EQ(commTask.queueHead(), nullptr);
}

TEST_F(RdsStatusTest, ReportedValuesMoveTheControlsAndSendNothingBack)
{
    struct Case {
        std::uint16_t item;
        const char* readout;
        int button;   // the PTY button selected afterwards, -1 for none
    };
    static const Case cases[] = {
        {0x107, "Culture", 7},       {0x11F, "Alarm", 16},       {0x100, "NONE", 0},
        {0x10F, "Other music", 15},  {0x10C, "M.O.R. music", 12}, {0x110, "PTY 16", -1},
        {0x11E, "PTY 30", -1},       {0x101, "News", 1},          {0x114, "PTY 20", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readout);
        reply(c.item);
        EXPECT_EQ(ptyReadout(), c.readout + std::string(28 - std::string(c.readout).size(), ' '));
        for (int i = 0; i < RdsStatusWindow::ptyItems; ++i) {
            const TPoint m = ptyMarker(i);
            EXPECT_EQ(text(m.x, m.y, 1), i == c.button ? "\x07" : " ") << "button " << i;
        }
        cycleStarts();
        EXPECT_EQ(commTask.queueHead(), nullptr);
    }
    reply(0x13);
    EXPECT_EQ(taIndicator(), "On ");
    EXPECT_EQ(text(5, 16, 1), "X");
    reply(0x12);
    EXPECT_EQ(taIndicator(), "Off");
    EXPECT_EQ(text(5, 16, 1), " ");
    reply(0x14);
    EXPECT_EQ(msReadout(), "Speech");
    EXPECT_EQ(text(16, 14, 1), "\x07");
    reply(0x15);
    EXPECT_EQ(msReadout(), "Music ");
    EXPECT_EQ(text(5, 14, 1), "\x07");
    reply(0x16);   // the radiotext flag's neighbour: not this window's
    EXPECT_EQ(msReadout(), "Music ");
    cycleStarts();
    EXPECT_EQ(commTask.queueHead(), nullptr);
}

TEST_F(RdsStatusTest, ChangesGoOutOnceAndTheCoderReportsThemBack)
{
    ASSERT_TRUE(connect());
    EXPECT_EQ(ptyReadout().substr(0, 4), "Pop ") << "the simulated coder's programme type";
    struct Case {
        const char* name;
        std::function<void()> act;
        Bytes payload;
        std::function<std::string()> readout;
        const char* shown;
    };
    const Case cases[] = {
        {"Sport", [this] { clickPty(4); }, bytes({0x01, 0x04}),
         [this] { return ptyReadout().substr(0, 6); }, "Sport "},
        {"Alarm", [this] { clickPty(16); }, bytes({0x01, 0x1F}),
         [this] { return ptyReadout().substr(0, 6); }, "Alarm "},
        {"TA on by its hot key", [this] { be->pushKey(kbAltT); }, bytes({0x00, 0x13}),
         [this] { return taIndicator(); }, "On "},
        {"TA off by a click", [this] { click(5, 16); }, bytes({0x00, 0x12}),
         [this] { return taIndicator(); }, "Off"},
        {"Speech", [this] { clickSpeech(); }, bytes({0x00, 0x14}),
         [this] { return msReadout(); }, "Speech"},
        {"Music by its hot key", [this] { be->pushKey(kbAltM); }, bytes({0x00, 0x15}),
         [this] { return msReadout(); }, "Music "},
        {"PTY by the arrows", [this] { be->pushKey(kbAltP); be->pushKey(kbUp); },
         bytes({0x01, 0x0F}), [this] { return ptyReadout().substr(0, 12); }, "Other music "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(commands(1), std::vector<Bytes>{c.payload});
        ASSERT_TRUE(link->runCycles(*app, 2));
        EXPECT_EQ(c.readout(), c.shown);
        EXPECT_TRUE(commandsIn(3).empty()) << "sent once";
    }
}

// The arrow keys walk the mark; a type goes out once the mark rests on it,
// and Alarm only when the operator chooses it. The coder reports PTY, TA and
// music/speech in every cycle meanwhile: its reports never move the mark.
TEST_F(RdsStatusTest, WalkingThroughTheTypesSendsOnlyTheOneChosen)
{
    constexpr std::int64_t ms = 1'000'000;
    struct Case {
        const char* name;
        std::vector<ushort> walk;   // from Pop (10), with Alt-P first
        std::int64_t everyNs;
        std::vector<ushort> then;   // keys after the walk, a second apart
        std::vector<Bytes> sent;
        int markedAtEnd;
    };
    const std::vector<ushort> round(RdsStatusWindow::ptyItems, kbUp);
    const std::vector<ushort> toAlarm(11, kbUp);
    const Case cases[] = {
        {"once round the list, back to Pop", round, 200 * ms, {}, {}, 10},
        {"round at half a second a key", round, 500 * ms, {}, {}, 10},
        {"past Alarm to Rock", std::vector<ushort>(16, kbUp), 200 * ms, {}, {bytes({0x01, 0x0B})}, 11},
        {"held down past Alarm", std::vector<ushort>(20, kbDown), 30 * ms, {}, {bytes({0x01, 0x0D})}, 13},
        {"stops on Alarm", toAlarm, 200 * ms, {}, {}, 16},
        {"Alarm chosen with Space", toAlarm, 200 * ms, {' '}, {bytes({0x01, 0x1F})}, 16},
        {"Alarm chosen with Enter", toAlarm, 200 * ms, {kbEnter}, {bytes({0x01, 0x1F})}, 16},
        {"leaving Alarm unchosen", toAlarm, 200 * ms, {kbTab}, {}, 10},
        {"leaving Rock at once", {kbDown}, 100 * ms, {kbTab}, {bytes({0x01, 0x0B})}, 11},
        {"Space sends at once", {kbDown, kbDown}, 100 * ms, {' '}, {bytes({0x01, 0x0C})}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connect());
        reportEveryCycle({Report::pty, Report::ta, Report::musicSpeech});
        be->pushKey(kbAltP);
        ASSERT_EQ(win->ptyButtons->value, 10);
        ASSERT_TRUE(typeAtPace(c.walk, c.everyNs));
        ASSERT_TRUE(typeAtPace(c.then, 1000 * ms));
        std::vector<Bytes> sent = commandsIn(80);   // three seconds and more
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(win->ptyButtons->value, c.markedAtEnd);
        const std::string onAir = c.sent.empty() ? "Pop " : RdsStatusWindow::ptyName(c.sent[0][1]) + " ";
        EXPECT_EQ(ptyReadout().substr(0, onAir.size()), onAir);
        link->onBroadcast = nullptr;
        ASSERT_TRUE(link->finish(*app));
        link.reset();
        clickPty(10);   // Pop again for the next case, at once, as a click does
        ASSERT_TRUE(connect());
        link->takeCommands();
        ASSERT_TRUE(link->finish(*app));
        link.reset();
    }
}

// The window checks the operator's choice at the start of every cycle, not
// only when the coder reports something: a type goes out at the first cycle
// after it settled.
TEST_F(RdsStatusTest, ATypeGoesOutAtTheFirstCycleAfterItSettled)
{
    constexpr std::int64_t ms = 1'000'000;
    ASSERT_TRUE(connect());
    be->pushKey(kbAltP);
    be->pushKey(kbDown);   // Pop to Rock
    const std::int64_t pressed = link->clock().now();
    std::vector<Bytes> sent;
    ASSERT_TRUE(link->run(*app, [&] {
        for (Bytes& c : link->takeCommands())
            sent.push_back(std::move(c));
        return !sent.empty();
    }));
    const std::int64_t after = link->clock().now() - pressed;
    EXPECT_EQ(sent, std::vector<Bytes>{bytes({0x01, 0x0B})});
    EXPECT_GT(after, 900 * ms) << "not before it settled";
    EXPECT_LT(after, 1100 * ms) << "at the first cycle after";
}

TEST_F(RdsStatusTest, AChangeGoesOutAgainstACoderThatReportsItInEveryCycle)
{
    ASSERT_TRUE(connect());
    reportEveryCycle({Report::pty, Report::ta, Report::musicSpeech});
    for (const auto& [frame, shown] : {std::pair{bytes({0x00, 0x13}), "On "}, std::pair{bytes({0x00, 0x12}), "Off"}}) {
        be->pushKey(kbAltT);
        EXPECT_EQ(commandsIn(40), std::vector<Bytes>{frame});
        EXPECT_EQ(taIndicator(), shown);
        EXPECT_EQ(win->taBox->mark(0), frame[1] == 0x13);
    }
    be->pushKey(kbAltS);
    EXPECT_EQ(commandsIn(40), std::vector<Bytes>{bytes({0x00, 0x14})});
    EXPECT_EQ(msReadout(), "Speech");
    link->onBroadcast = nullptr;
}

TEST_F(RdsStatusTest, TheStatusLineSaysHowTheTypesGoOut)
{
    ASSERT_TRUE(connect());
    be->pushKey(kbAltP);
    EXPECT_TRUE(link->runCycles(*app, 1));
    EXPECT_EQ(text(0, 24, 80), rtrimmedTo80(" Alt-X Exit \xB3 Arrows: sent after 1 s at rest; Space: at once; Alarm: Space/Enter"));
    be->pushKey(kbUp);
    EXPECT_TRUE(link->runCycles(*app, 1));
    EXPECT_EQ(text(0, 24, 80), rtrimmedTo80(" Alt-X Exit \xB3 Varied goes out when the mark rests here a second, or now with Space"));
    for (int i = 0; i < 10; ++i)
        be->pushKey(kbUp);   // on to Alarm, past NONE
    EXPECT_TRUE(link->runCycles(*app, 1));
    EXPECT_EQ(text(0, 24, 80), rtrimmedTo80(" Alt-X Exit \xB3 Alarm goes out only with Space or Enter"));
    be->pushKey(kbTab);
    EXPECT_TRUE(link->runCycles(*app, 40));
    EXPECT_TRUE(link->takeCommands().empty());
}

TEST_F(RdsStatusTest, AReportedCodeWithoutAButtonWaitsForTheOperatorsChoice)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.pty = 20; }));
    EXPECT_EQ(ptyReadout().substr(0, 7), "PTY 20 ");
    EXPECT_EQ(win->ptyButtons->value, RdsStatusWindow::noPtyItem);
    EXPECT_TRUE(commandsIn(3).empty()) << "no Alarm the operator never chose";
    clickPty(1);
    EXPECT_EQ(commands(1), std::vector<Bytes>{bytes({0x01, 0x01})});
    ASSERT_TRUE(link->runCycles(*app, 2));
    EXPECT_EQ(ptyReadout().substr(0, 5), "News ");
}

TEST_F(RdsStatusTest, AReportOlderThanAQueuedChangeShowsInTheReadoutOnly)
{
    ASSERT_TRUE(connect());
    // The coder repeats its old TA in the very cycle whose start queues the
    // operator's change: the report comes before the change goes ou
    bool repeated = false;
    link->onBroadcast = [&](std::uint16_t command, void*) {
        if (command == cmCommState && commTask.queueHead() == nullptr && !repeated &&
            win->taBox->mark(0)) {
            repeated = true;
            link->coder().markChanged(Report::ta);
        }
    };
    // The hook runs before the window sees the cycle start, so the change is
    // queued by the window right after i
    be->pushKey(kbAltT);
    ASSERT_TRUE(link->run(*app, [&] { return repeated; }));
    ASSERT_TRUE(link->run(*app, [&] { return link->frames().size() > 0 && !link->frames().back().poll; }));
    EXPECT_EQ(taIndicator(), "Off") << "the coder's old value, in the read-out";
    EXPECT_TRUE(win->taBox->mark(0)) << "the operator's choice stays";
    EXPECT_EQ(link->takeCommands(), std::vector<Bytes>{bytes({0x00, 0x13})});
    ASSERT_TRUE(link->runCycles(*app, 2));
    EXPECT_EQ(taIndicator(), "On ");
    EXPECT_TRUE(link->takeCommands().empty());
}

TEST_F(RdsStatusTest, AFrameTheCoderRefusesGoesAgainWithTheNewestChoice)
{
    ASSERT_TRUE(connect());
    link->coder().faults().requestOnce(Fault::wrongAck);
    bool changed = false;
    link->onBroadcast = [&](std::uint16_t command, void*) {
        if (command == cmCommError && !changed) {
            changed = true;
            clickPty(11);   // "Rock", while "Sport" waits to go again
        }
    };
    clickPty(4);
    EXPECT_EQ(commands(2), (std::vector<Bytes>{bytes({0x01, 0x04}), bytes({0x01, 0x0B})}));
    EXPECT_EQ(link->errors, std::vector<std::string>{"Illegal RC"});
    ASSERT_TRUE(link->runCycles(*app, 2));
    EXPECT_EQ(ptyReadout().substr(0, 5), "Rock ");
    EXPECT_TRUE(commandsIn(3).empty());
}

TEST_F(RdsStatusTest, ARepeatedReportRedrawsNothing)
{
    reply(0x107);
    reply(0x13);
    reply(0x14);
    TScreen::flush();
    const TPoint marks[] = {{19, 3}, {ptyMarker(7)}, {29, 16}, {5, 16}, {27, 14}, {16, 14}};
    for (TPoint p : marks)
        TScreen::cell(p.x, p.y)->ch = '#';
    reply(0x107);
    reply(0x13);
    reply(0x14);
    for (TPoint p : marks)
        EXPECT_EQ(TScreen::cell(p.x, p.y)->ch, '#') << "redrawn at " << p.x << "," << p.y;
}

}  // namespace

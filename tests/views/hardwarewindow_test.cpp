// The Hardware window: its layout, what its buttons send (through the
// program's link to the simulated coder), and how it shows the coder's
// reports and link errors.
#include "views/hardwarewindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "tests/views/windowlink.h"
#include "views/shellparts.h"
#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/tprogram.h"
#include "tv/tscreen.h"
#include "tv/tsignals.h"

namespace {

// An application whose idle time runs the link, as the programs' do, with
// the programs' status line.
class LinkApp : public TApplication {
public:
    LinkApp() : TProgInit(&LinkApp::initStatusLine, &TApplication::initMenuBar, &TApplication::initDeskTop) {}
    static TStatusLine* initStatusLine(TRect r) { return shellStatusLine(r, {}); }
    void idle() override
    {
        TProgram::idle();
        commTask.resume(1);
    }
};

Bytes word(std::uint16_t w)
{
    return {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
}

Bytes amplitudeFrame(std::uint16_t a)
{
    Bytes p{0, 0, 0, 4};
    const Bytes v = word(a);
    p.insert(p.end(), v.begin(), v.end());
    return p;
}

Bytes phaseFrame(std::uint16_t w)
{
    Bytes p{0, 0, 0, 5};
    const Bytes v = word(w);
    p.insert(p.end(), v.begin(), v.end());
    return p;
}

// The window at the desktop's top left: its row y is the screen's row y + 1.
class HardwareTest : public WindowLinkTest<LinkApp> {
protected:
    void SetUp() override
    {
        WindowLinkTest::SetUp();
        win = new HardwareWindow(0, 0);
        app->deskTop->insert(win);
    }
    std::string row(int y, int x = 0, int len = 60)
    {
        TScreen::flush();
        return be->text(x, y + 1, len);
    }
    void click(int x, int y) { be->click({static_cast<short>(x), static_cast<short>(y + 1)}); }

    HardwareWindow* win = nullptr;
};

TEST_F(HardwareTest, LayoutAndStartPlaceholders)
{
    EXPECT_EQ(win->getBounds(), TRect(0, 0, 60, 15));
    EXPECT_EQ(win->amplitudeInput->getBounds(), TRect(12, 1, 19, 2));
    EXPECT_EQ(win->amplitudeInput->maxLen, 5);
    EXPECT_EQ(win->phaseInput->getBounds(), TRect(34, 1, 40, 2));
    EXPECT_EQ(win->phaseInput->maxLen, 4);
    EXPECT_EQ(win->amplitudeValue, 3000);
    EXPECT_EQ(win->lastStep, 0);
    EXPECT_EQ(row(1), "\xBA Amplitude  3000   ****    Phase  0     *****      Send \xDC \xBA");
    // The divider: the frame draws a line across row 3, joined to its sides.
    EXPECT_EQ(row(3), "\xC7" + std::string(58, '\xC4') + "\xB6");
    EXPECT_EQ(row(11, 1, 14), "Status        ");
    EXPECT_EQ(row(12, 1, 14), "Phase Locking ");
    EXPECT_EQ(row(13, 1, 58), "RTC time      " + std::string(44, ' '));
    // "PC time => coder", inserted last, has the focus; Tab goes on in
    // insertion order to the amplitude input.
    ASSERT_NE(win->current, nullptr);
    EXPECT_EQ(win->current->getBounds(), TRect(1, 8, 23, 10));
    win->selectNext(False);
    EXPECT_EQ(win->current, win->amplitudeInput);
}

// A window built on this one, as psctl's settings window is: rows of its
// own at row 3, everything from the divider down two rows lower.
class WithARowOfItsOwn : public HardwareWindow {
public:
    WithARowOfItsOwn() : HardwareWindow(0, 0, "Settings", 17, 2)
    {
        extra = new HexInputLine(10, 3, 5, 0, 0, 5);
        insertBeforeLowerPart(extra);
    }
    HexInputLine* extra;
};

TEST_F(HardwareTest, AWindowBuiltOnItInsertsItsRowsAboveTheLowerPart)
{
    win->close();   // one window on the program's requests at a time
    win = nullptr;
    auto* w = new WithARowOfItsOwn;
    app->deskTop->insert(w);
    EXPECT_EQ(w->getBounds(), TRect(0, 0, 60, 17));
    EXPECT_NE(row(0).find("\xCD Settings \xCD"), std::string::npos) << row(0);
    EXPECT_EQ(row(5), "\xC7" + std::string(58, '\xC4') + "\xB6") << "the divider two rows lower";
    EXPECT_EQ(row(6, 1, 12), "  End test \xDC");
    EXPECT_EQ(row(13, 1, 14), "Status        ");
    EXPECT_EQ(row(15, 1, 14), "RTC time      ");
    EXPECT_EQ(w->current->getBounds(), TRect(1, 10, 23, 12)) << "PC time => coder keeps the focus";
    // Tab order: row 1, then the window's own row, then the lower part.
    w->amplitudeInput->select();
    const TRect order[] = {TRect(50, 1, 58, 3), TRect(34, 1, 40, 2), TRect(10, 3, 17, 4), TRect(1, 6, 13, 8)};
    for (const TRect& r : order) {
        w->selectNext(False);
        EXPECT_EQ(w->current->getBounds(), r);
    }
    EXPECT_EQ(w->current->getBounds(), TRect(1, 6, 13, 8));
}

TEST_F(HardwareTest, SendConvertsDegreesToPhaseWords)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.amplitude = 1234; }));
    struct Case {
        const char* typed;
        std::uint16_t word;
    };
    // Rounded to the nearest word (0.611 words a degree): 45 degrees are
    // 27.5 words, 1 degree 0.6.
    static const Case cases[] = {{"90", 1815},  {"0", 1760},   {"-90", 1705}, {"180", 1870}, {"-1", 1759},
                                 {"45", 1788},  {"1", 1761},   {"-45", 1733}, {"998", 2370}, {"-998", 1150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        be->pushKey(kbAltH);    // the phase input
        be->pushKey(kbCtrlY);   // emptied
        be->pushText(c.typed);
        be->pushKey(kbEnter);   // "~S~end" is the default button
        const auto sent = commands(2);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], amplitudeFrame(1234)) << "the reported amplitude goes with it";
        EXPECT_EQ(sent[1], phaseFrame(c.word));
    }
}

TEST_F(HardwareTest, Amp512StepsFromTheStartValueAndWraps)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.amplitude = 3000; }));
    for (std::uint16_t a : {3512, 4024, 4095, 0, 512}) {
        click(33, 6);   // "Amp 512"
        EXPECT_EQ(commands(1), std::vector<Bytes>{amplitudeFrame(a)});
        // The coder's report of it comes back before the next press.
        ASSERT_TRUE(link->run(*app, [&] { return win->amplitudeValue == a; }));
    }
    // The coder's report of the last step comes back into the read-out and
    // the input.
    ASSERT_TRUE(link->runCycles(*app, 2));
    EXPECT_EQ(row(1, 12, 13), " 512    512  ");
}

TEST_F(HardwareTest, PhaseStepsAlternateAndShareTheirLastStep)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.phase = 1760; }));
    struct Step {
        int x;                 // the button's column: "Phase 90" or "Phase 180"
        std::uint16_t word;
        std::int16_t degrees;  // the phase input afterwards
    };
    // Before any Send the base is the coder's reported phase, 0 degrees:
    // +90, -90, +90, then Phase 180 steps +110 (its last step was not 110)
    // and then -110.
    static const Step steps[] = {{3, 1815, 90}, {3, 1760, 0}, {3, 1815, 90}, {16, 1925, 270}, {16, 1815, 90}};
    auto press = [&](const Step& s) {
        SCOPED_TRACE(testing::Message() << "to phase word " << s.word);
        click(s.x, 6);
        EXPECT_EQ(commands(1), std::vector<Bytes>{phaseFrame(s.word)});
        EXPECT_EQ(win->phaseInput->value, s.degrees);
    };
    for (const Step& s : steps)
        press(s);
    // After a Send the base is the word sent.
    be->pushKey(kbAltH);
    be->pushKey(kbCtrlY);
    be->pushText("-10");
    be->pushKey(kbEnter);
    EXPECT_EQ(commands(2).at(1), phaseFrame(1754));
    press({16, 1864, 170});   // Phase 180 again: +110, its last step was -110
}

TEST_F(HardwareTest, ValuesTheCoderCannotTakeAreRefusedAndNothingGoesOut)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.amplitude = 4095; s.phase = 1760 + 600; }));   // 981.8 degrees
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* said;
    };
    auto typeInto = [this](ushort hotKey, const char* text) {
        return [this, hotKey, text] {
            be->pushKey(hotKey);
            be->pushKey(kbCtrlY);
            be->pushText(text);
            be->pushKey(kbEnter);
        };
    };
    const Case cases[] = {
        {"a phase step past the range", [this] { click(3, 6); }, "Phase step to 1072: beyond 998 degrees either way"},
        {"a phase beyond the coder's range", typeInto(kbAltH, "999"), "Phase 999: at most 998"},
        // "4095" still in the line after Send, and "2" typed after it.
        {"an amplitude one digit too long",
         [this] { be->pushKey(kbAltA); be->pushKey(kbEnd); be->pushText("2"); be->pushKey(kbEnter); },
         "Amplitude 40952: at most 4095"},
        {"an amplitude beyond a word", typeInto(kbAltA, "99999"), "Amplitude 99999: at most 4095"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        ASSERT_TRUE(link->runCycles(*app, 3));
        EXPECT_TRUE(link->takeCommands().empty());
        EXPECT_NE(row(23, 0, 80).find(c.said), std::string::npos) << row(23, 0, 80);
    }
    EXPECT_EQ(win->current, win->amplitudeInput) << "the refused value's line has the focus";
    EXPECT_EQ(std::string(win->amplitudeInput->data), "99999") << "and keeps its text";
    EXPECT_EQ(std::string(win->phaseInput->data), "999");
}

TEST_F(HardwareTest, APhaseStepBeforeTheCoderReportedItsPhaseIsRefused)
{
    click(3, 6);
    std::string status;
    be->onDrained = [&](TMemoryBackend& m) {
        status = row(23, 0, 80);
        m.onDrained = nullptr;
        m.pushKey(kbAltX);
    };
    app->run();
    EXPECT_EQ(commTask.queueHead(), nullptr);
    EXPECT_EQ(win->lastStep, 0);
    EXPECT_NE(status.find("Phase step: the coder has not reported its phase yet"), std::string::npos) << status;
}

TEST_F(HardwareTest, TestButtonsQueueOneRequestThatSendsTheLatestCode)
{
    ASSERT_TRUE(connect());
    // Both presses before the task runs: one frame, with the later code.
    click(16, 4);   // "Test00"
    click(5, 4);    // "~E~nd test"
    EXPECT_EQ(commands(1), (std::vector<Bytes>{{0, 0, 0, 10}}));
    ASSERT_TRUE(link->runCycles(*app, 2));
    EXPECT_TRUE(link->takeCommands().empty());
    for (const auto& [x, code] : {std::pair{16, 7}, {26, 8}, {36, 9}}) {
        click(x, 4);
        EXPECT_EQ(commands(1), (std::vector<Bytes>{{0, 0, 0, static_cast<std::uint8_t>(code)}}));
    }
}

TEST_F(HardwareTest, PcTimeSendsTheLocalTimeWhenTheFrameGoesOut)
{
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz != nullptr ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    ClockRequest::now = [] { return std::time_t{1706745599}; };   // Wed 2024-01-31 23:59:59 UTC
    ASSERT_TRUE(connect());
    be->pushKey(kbAltP);
    EXPECT_EQ(commands(1), (std::vector<Bytes>{{0, 0, 0, 6, 59, 59, 23, 31, 0, 124, 3}}));
    ClockRequest::now = [] { return std::time_t{1706745600}; };
    be->pushKey(kbAltP);
    EXPECT_EQ(commands(1), (std::vector<Bytes>{{0, 0, 0, 6, 0, 0, 0, 1, 1, 124, 4}}));
    ClockRequest::now = [] { return std::time(nullptr); };
    if (oldTz != nullptr)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(HardwareTest, AFrameTheCoderRefusesGoesAgainWithTheNewestValue)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.amplitude = 3000; }));
    link->coder().faults().requestOnce(Fault::wrongAck);
    // While the failed cycle restarts, the operator steps again.
    bool stepped = false;
    link->onBroadcast = [&](std::uint16_t command, void*) {
        if (command == cmCommError && !stepped) {
            stepped = true;
            click(33, 6);
        }
    };
    click(33, 6);
    const auto sent = commands(2);
    EXPECT_EQ(sent, (std::vector<Bytes>{amplitudeFrame(3512), amplitudeFrame(4024)}));
    EXPECT_EQ(link->errors, std::vector<std::string>{"Illegal RC"});
    ASSERT_TRUE(link->runCycles(*app, 2));
    EXPECT_TRUE(link->takeCommands().empty()) << "sent once more, and only once";
    EXPECT_EQ(row(1, 20, 4), "4024");
}

TEST_F(HardwareTest, AReportOlderThanAQueuedStepLeavesTheStepAlone)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.amplitude = 3000; }));
    // The second press comes while the first frame waits for its
    // acknowledgement: the report of 3000 that the next poll brings must not
    // become the base of the step, nor the phase input's value.
    click(33, 6);   // "Amp 512"
    EXPECT_EQ(commands(1), std::vector<Bytes>{amplitudeFrame(3512)});
    click(33, 6);
    click(3, 6);    // "Phase 90" from the coder's 0 degrees
    // The amplitude request, queued again while its frame was out, goes
    // after the phase request.
    EXPECT_EQ(commands(2), (std::vector<Bytes>{phaseFrame(1815), amplitudeFrame(4024)}));
    EXPECT_EQ(win->phaseInput->value, 90);
    ASSERT_TRUE(link->runCycles(*app, 2));
    EXPECT_EQ(win->amplitudeValue, 4024);
    EXPECT_EQ(row(1, 20, 4), "4024");
    EXPECT_EQ(row(1, 41, 6), "90.0  ");
    EXPECT_EQ(win->phaseInput->value, 90);
}

TEST_F(HardwareTest, ReportedAmplitudeAndPhase)
{
    struct Case {
        std::uint16_t subCode;
        std::uint16_t value;
        const char* readout;   // the read-out's columns
        int input;             // the input's value afterwards
    };
    static const Case cases[] = {
        {4, 2000, "2000", 2000},  {4, 4095, "4095", 4095},   {4, 4096, "!!!!", 4095},  {4, 0, "0   ", 0},
        {5, 1815, "90.0  ", 90},  {5, 1705, "-90.0 ", -90},   {5, 1760, "0.0   ", 0},   {5, 2370, "998.2 ", 998},
        {5, 1150, "-998.2", -998}, {5, 2371, "!!!   ", -998}, {5, 1149, "!!!   ", -998}, {5, 1761, "1.6   ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub-code " << c.subCode << " value " << c.value);
        std::uint16_t v = c.value;
        extReply(c.subCode, &v);
        if (c.subCode == 4) {
            EXPECT_EQ(row(1, 20, 4), c.readout);
            EXPECT_EQ(win->amplitudeInput->value, c.input);
            EXPECT_EQ(win->amplitudeValue, c.input);
        } else {
            EXPECT_EQ(row(1, 41, 6), c.readout);
            EXPECT_EQ(win->phaseInput->value, c.input);
        }
    }
    EXPECT_EQ(commTask.queueHead(), nullptr) << "a report sends nothing back";
}

CoderStatusReply status(std::uint8_t flags, std::uint32_t reboots, std::uint8_t year = 93)
{
    CoderStatusReply s{};
    s.first = 0;        // unlock count
    s.second = 12;      // TPU difference
    s.value = reboots;
    const std::uint8_t bytes[8] = {flags, 0, 3, 9, 5, 6, year, 1};
    std::copy(bytes, bytes + 8, s.bytes);
    return s;
}

TEST_F(HardwareTest, StatusLines)
{
    struct Case {
        CoderStatusReply status;
        const char* first;
        const char* rtc;
    };
    static const Case cases[] = {
        {status(0x01, 0), "DSP OK  Ext.Sync OFF  No DSP Reboots", "93.07.05 09:03:00"},
        {status(0x05, 0), "Test mode!  Ext.Sync OFF  No DSP Reboots", "93.07.05 09:03:00"},
        {status(0x04, 0), "DSP Dead  Ext.Sync OFF  No DSP Reboots", "93.07.05 09:03:00"},
        {status(0x03, 2), "DSP OK  Ext.Sync ON  DSP Reboots:2", "93.07.05 09:03:00"},
        {status(0x05, 4000000000u, 124), "Test mode!  Ext.Sync OFF  DSP Reboots:4000000000", "124.07.05 09:03:00"},
    };
    auto pad = [](std::string s) {
        s.resize(44, ' ');
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        CoderStatusReply s = c.status;
        extReply(3, &s);
        EXPECT_EQ(row(11, 15, 44), pad(c.first)) << "cut to 44 columns";
        EXPECT_EQ(row(12, 15, 44), pad("TPU Diff:12  Unlock:0"));
        EXPECT_EQ(row(13, 15, 44), pad(c.rtc));
    }

    // A link error replaces all three lines until the next status report.
    const char* text = "No response";
    EXPECT_EQ(message(app.get(), evBroadcast, cmCommError, const_cast<char*>(text)), nullptr);
    for (int y : {11, 12, 13})
        EXPECT_EQ(row(y, 15, 44), pad("*** No Communication ***"));
    EXPECT_EQ(row(1, 20, 4), "****") << "the read-outs keep their text";
    CoderStatusReply s = status(0x01, 0);
    s.bytes[6] = 124;   // year 124, month 0 shown as 01
    s.bytes[5] = 0;
    s.bytes[4] = 31;
    s.bytes[3] = 23;
    s.bytes[2] = 59;
    s.bytes[1] = 59;
    extReply(3, &s);
    EXPECT_EQ(row(13, 15, 44), pad("124.01.31 23:59:59"));
    EXPECT_EQ(row(11, 15, 44), pad("DSP OK  Ext.Sync OFF  No DSP Reboots"));
}

TEST_F(HardwareTest, ARepeatedReportRedrawsNothing)
{
    std::uint16_t a = 2000;
    std::uint16_t w = 1815;
    CoderStatusReply s = status(0x03, 2);
    extReply(4, &a);
    extReply(5, &w);
    extReply(3, &s);
    TScreen::flush();
    // Marks in the screen buffer under the read-outs, the inputs and the
    // status lines: a redraw would overwrite them.
    const TPoint marks[] = {{21, 2}, {14, 2}, {42, 2}, {36, 2}, {16, 12}, {16, 13}, {16, 14}};
    for (TPoint p : marks)
        TScreen::cell(p.x, p.y)->ch = '#';
    extReply(4, &a);
    extReply(5, &w);
    extReply(3, &s);
    for (TPoint p : marks)
        EXPECT_EQ(TScreen::cell(p.x, p.y)->ch, '#') << "redrawn at " << p.x << "," << p.y;
    // A changed value is drawn.
    w = 1705;
    extReply(5, &w);
    EXPECT_NE(TScreen::cell(42, 2)->ch, '#');
}

}  // namespace

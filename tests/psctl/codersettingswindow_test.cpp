// psctl's Settings window: the Hardware window with the PI row. Its layout,
// the PI code it sends after the amplitude and the phase (through the
// program's link to the simulated coder), and how it shows the coder's PI
// reports. What it shares with the Hardware window is tested there.
#include "psctl/codersettingswindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "psctl/commands.h"
#include "tests/views/windowlink.h"
#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/tprogram.h"
#include "tv/tscreen.h"
#include "tv/tsignals.h"

namespace {

// An application whose idle time runs the link, as psctl's does.
class LinkApp : public TApplication {
public:
    LinkApp() : TProgInit(&TApplication::initStatusLine, &TApplication::initMenuBar, &TApplication::initDeskTop) {}
    void idle() override
    {
        TProgram::idle();
        commTask.resume(1);
    }
};

Bytes extFrame(std::uint8_t subCode, std::uint16_t v)
{
    return {0, 0, 0, subCode, static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Bytes piFrame(std::uint16_t pi)
{
    return {0, 3, static_cast<std::uint8_t>(pi >> 8), static_cast<std::uint8_t>(pi)};
}

// The window at the desktop's top left: its row y is the screen's row y + 1.
class SettingsTest : public WindowLinkTest<LinkApp> {
protected:
    void SetUp() override
    {
        WindowLinkTest::SetUp();
        win = new CoderSettingsWindow(0, 0, hcAmplitude, hcPhase);
        app->deskTop->insert(win);
    }
    // The coder on the line with its PI d3a1, and a cycle completed.
    [[nodiscard]] ::testing::AssertionResult connect()
    {
        return WindowLinkTest::connect([](CoderState& s) { s.pi = 0xD3A1; });
    }
    std::string row(int y, int x = 0, int len = 60)
    {
        TScreen::flush();
        return be->text(x, y + 1, len);
    }
    void piReport(std::uint16_t code, std::uint16_t value) { reply(code, &value); }
    std::string piText() const { return win->piInput->data; }

    CoderSettingsWindow* win = nullptr;
};

TEST_F(SettingsTest, LayoutWithThePiRowAndTheInputsHelpContexts)
{
    EXPECT_EQ(win->getBounds(), TRect(0, 0, 60, 17));
    EXPECT_NE(row(0).find("\xCD Settings \xCD"), std::string::npos) << row(0);
    EXPECT_EQ(row(1), "\xBA Amplitude  3000   ****    Phase  0     *****      Send \xDC \xBA");
    EXPECT_EQ(row(3, 0, 22), "\xBA PI code  0      ****");
    EXPECT_EQ(win->piInput->getBounds(), TRect(10, 3, 17, 4));
    EXPECT_EQ(win->piReadout->getBounds(), TRect(18, 3, 22, 4));
    EXPECT_EQ(row(5), "\xC7" + std::string(58, '\xC4') + "\xB6") << "the divider two rows lower";
    EXPECT_EQ(row(15, 1, 14), "RTC time      ");
    EXPECT_EQ(win->amplitudeInput->helpCtx, hcAmplitude);
    EXPECT_EQ(win->phaseInput->helpCtx, hcPhase);
    EXPECT_EQ(win->piInput->helpCtx, hcNoContext) << "the window's hint shows for it";
    EXPECT_EQ(win->current->getBounds(), TRect(1, 10, 23, 12)) << "PC time => coder has the focus";

    // Alt-I reaches the PI input, which takes four hexadecimal digits at
    // most: a fifth would not fit the coder's 16 bits.
    be->pushKey(kbAltI);
    be->pushKey(kbCtrlY);
    be->pushText("123456");
    app->run();   // until the input runs out
    EXPECT_EQ(win->current, win->piInput);
    EXPECT_EQ(piText(), "1234");
    // Tab order: the PI input between the phase input and the lower part.
    win->phaseInput->select();
    win->selectNext(False);
    EXPECT_EQ(win->current, win->piInput);
    win->selectNext(False);
    EXPECT_EQ(win->current->getBounds(), TRect(1, 6, 13, 8)) << "End test";
}

TEST_F(SettingsTest, SendQueuesAmplitudePhaseAndThenThePi)
{
    ASSERT_TRUE(connect());
    struct Case {
        const char* typed;
        std::uint16_t sent;
    };
    static const Case cases[] = {{"d3a1", 0xD3A1}, {"123", 0x0123}, {"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        be->pushKey(kbAltI);
        be->pushKey(kbCtrlY);
        be->pushText(c.typed);
        be->pushKey(kbEnter);   // "~S~end" is the default button
        EXPECT_EQ(commands(3), (std::vector<Bytes>{extFrame(4, 2000), extFrame(5, 1760), piFrame(c.sent)}))
            << "in this order on the line, with the coder's amplitude and phase";
    }
}

TEST_F(SettingsTest, APiTypedStaysAgainstACoderThatReportsItInEveryCycleUntilItIsSent)
{
    ASSERT_TRUE(connect());
    link->onBroadcast = [this](std::uint16_t command, void*) {
        if (command == cmCommState)
            link->coder().markChanged(Report::pi);
    };
    be->pushKey(kbAltI);
    be->pushKey(kbCtrlY);
    be->pushText("1234");
    ASSERT_TRUE(link->runCycles(*app, 6));
    EXPECT_EQ(piText(), "1234");
    EXPECT_EQ(row(3, 18, 4), "d3a1") << "the read-out shows the coder's";
    EXPECT_TRUE(link->takeCommands().empty());
    be->pushKey(kbEnter);
    EXPECT_EQ(commands(3).at(2), piFrame(0x1234));
    ASSERT_TRUE(link->runCycles(*app, 3));
    EXPECT_EQ(row(3, 18, 4), "1234");
    EXPECT_EQ(piText(), "1234");
    link->onBroadcast = nullptr;
}

TEST_F(SettingsTest, ThePiTheCoderReportsShowsInTheReadoutAndTheInput)
{
    ASSERT_TRUE(connect());   // the coder's PI d3a1 comes with its first full report
    EXPECT_EQ(row(3, 10, 12), " d3a1   d3a1");
    EXPECT_EQ(win->piInput->value, 0xD3A1u);
    struct Case {
        std::uint16_t code;
        std::uint16_t value;
        const char* readout;
        const char* input;
    };
    static const Case cases[] = {
        {3, 0x0123, "123 ", "123"},
        {3, 0xFFFF, "ffff", "ffff"},
        {3, 0, "0   ", "0"},
        {4, 0x0ABC, "0   ", "0"},   // the local time difference: not the PI
        {2, 0x4142, "0   ", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.code << " value " << c.value);
        piReport(c.code, c.value);
        EXPECT_EQ(row(3, 18, 4), c.readout);
        EXPECT_EQ(piText(), c.input);
    }
    EXPECT_EQ(commTask.queueHead(), nullptr) << "a report sends nothing back";

    // A link error leaves the PI read-out alone and fills the status lines.
    piReport(3, 0x0123);
    const char* text = "No response";
    EXPECT_EQ(message(app.get(), evBroadcast, cmCommError, const_cast<char*>(text)), nullptr);
    EXPECT_EQ(row(3, 18, 4), "123 ");
    EXPECT_EQ(row(13, 15, 24), "*** No Communication ***");
}

TEST_F(SettingsTest, AReportOlderThanTheQueuedPiLeavesTheInputAlone)
{
    ASSERT_TRUE(connect());
    win->piInput->setValue(0x1234);
    message(win, evCommand, cmSend, nullptr);
    ASSERT_TRUE(piRequest().queued);
    // The coder's report from before the operator's Send.
    piReport(3, 0xD3A1);
    EXPECT_EQ(row(3, 18, 4), "d3a1");
    EXPECT_EQ(piText(), "1234");
    EXPECT_EQ(commands(3).at(2), piFrame(0x1234));
    // The coder's next report of the new code goes into both.
    ASSERT_TRUE(link->run(*app, [&] { return row(3, 18, 4) == "1234"; }));
    EXPECT_EQ(piText(), "1234");
}

}  // namespace

// The RDS settings window in the shell: its read-outs of the coder's
// reports, and the frames that "~S~end" puts on the line, against the
// program's own link to the simulated coder.
#include "rdsctl/rdssettingswindow.h"
#include "rdsctl/ltdinputline.h"
#include "views/piinputline.h"

#include <algorithm>
#include <cstring>

#include "link/aflistdata.h"
#include "rdsctl/aflistview.h"
#include "rdsctl/commands.h"
#include "tests/rdsctl/rdsctlfixture.h"
#include "tv/tcheckboxes.h"
#include "tv/tkeys.h"
#include "views/numericinputline.h"
#include "views/shellcommands.h"

namespace {

using Codes = std::vector<std::uint8_t>;

Bytes afFrame(const Codes& codes)
{
    Bytes b = bytes({0x00, 0x01, static_cast<int>(codes.size() >> 8), static_cast<int>(codes.size() & 0xFF)});
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

AfListData afList(const Codes& codes)
{
    AfListData d{};
    d.count = static_cast<std::uint16_t>(codes.size());
    std::copy(codes.begin(), codes.end(), d.codes);
    return d;
}

Codes codesOf(const AfListView* l)
{
    return Codes(l->codes, l->codes + l->count);
}

// The dialog's point (x, y) is the screen's (x + 1, y + 3).
class SettingsTest : public RdsctlTest {
protected:
    void SetUp() override
    {
        RdsctlTest::SetUp();
        win = window<RdsSettingsWindow>(cmShowSettings);
        ASSERT_NE(win, nullptr);
        show(cmShowSettings);
    }
    std::string shown(int x, int y, int len) { return text(x + 1, y + 3, len); }
    void clickAt(int x, int y) { click(x + 1, y + 3); }
    std::string piReadout() { return shown(51, 1, 4); }
    std::string ltdReadout() { return shown(65, 5, 6); }
    std::string tpIndicator() { return shown(58, 3, 3); }
    std::string diIndicator(int i) { return shown(28, 2 + i, 3); }
    // Item i's text in the coder's list (rows 8..11, 8 cells a column).
    std::string coderCell(int i) { return shown(12 + 8 * (i / 4), 8 + i % 4, 6); }
    std::string statusLine() { return text(0, 24, 80); }
    bool says(const std::string& what) { return statusLine().find(what) != std::string::npos; }
    void send() { message(win, evCommand, cmSend, nullptr); }
    void reportList(const Codes& codes)
    {
        AfListData d = afList(codes);
        reply(1, &d);
    }

    RdsSettingsWindow* win = nullptr;
};

TEST_F(SettingsTest, ShowsPlaceholdersUntilTheCoderReports)
{
    EXPECT_EQ(win->getBounds(), TRect(1, 2, 76, 21));
    EXPECT_EQ(shown(30, 0, 14), " RDS Settings ");
    EXPECT_EQ(piReadout(), "****");
    EXPECT_EQ(ltdReadout(), "******");
    EXPECT_EQ(tpIndicator(), "***");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(diIndicator(i), "***") << i;
    EXPECT_EQ(win->piInput->value, 0u);
    EXPECT_EQ(win->ltdInput->value, 0);
    EXPECT_EQ(win->tpBox->value, 0);
    EXPECT_EQ(win->diBoxes->value, 0);
    EXPECT_EQ(win->afList->count, 0);
    EXPECT_EQ(win->coderAfList->count, 0);
    EXPECT_EQ(win->piInput->maxLen, 4) << "four hexadecimal digits to type";
    EXPECT_EQ(win->ltdInput->maxLen, 3);
}

TEST_F(SettingsTest, ReportsShowInTheReadOutsAndOverwriteTheControls)
{
    std::uint16_t pi = 0x0A1F;
    reply(3, &pi);
    EXPECT_EQ(piReadout(), "a1f ");
    EXPECT_EQ(win->piInput->value, 0x0A1Fu);
    EXPECT_STREQ(win->piInput->data, "a1f");
    pi = 0;
    reply(3, &pi);
    EXPECT_EQ(piReadout(), "0   ") << "no padding zeros";

    std::uint16_t ltd = 0xFFFE;
    reply(4, &ltd);
    EXPECT_EQ(ltdReadout(), "-2    ");
    EXPECT_EQ(win->ltdInput->value, -2);
    EXPECT_STREQ(win->ltdInput->data, "-2");

    reply(17);
    EXPECT_EQ(tpIndicator(), "On ");
    EXPECT_EQ(win->tpBox->value, 1);
    reply(16);
    EXPECT_EQ(tpIndicator(), "Off");
    EXPECT_EQ(win->tpBox->value, 0);

    reply(0xA5);
    const char* expected[] = {"On ", "Off", "On ", "Off"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(diIndicator(i), expected[i]) << "d" << i;
    EXPECT_EQ(win->diBoxes->value, 0b0101) << "Stereo (d0) and Compressed (d2)";
    reply(0xA0);
    EXPECT_EQ(win->diBoxes->value, 0);

    // Not this window's.
    reply(5, &pi);
    reply(18);
    EXPECT_EQ(tpIndicator(), "Off");
    EXPECT_EQ(piReadout(), "0   ");
}

TEST_F(SettingsTest, SendBeforeAnyReportSendsTheFiveSettingsInOrder)
{
    link = std::make_unique<WindowLink>();
    send();
    const std::vector<Bytes> want = {
        bytes({0x00, 0x03, 0x00, 0x00}),
        bytes({0x00, 0x04, 0x00, 0x00}),
        bytes({0x00, 0x10}),
        bytes({0x00, 0xA0}),
        bytes({0x00, 0x01, 0x00, 0x00}),
    };
    EXPECT_EQ(commands(5), want);
    EXPECT_TRUE(commandsIn(3).empty()) << "sent once";
}

TEST_F(SettingsTest, TheControlsValuesGoOutAndTheCoderReportsThemBack)
{
    ASSERT_TRUE(connect());
    EXPECT_EQ(piReadout(), "d3a1");
    EXPECT_EQ(diIndicator(0), "On ");
    // A minus sign goes only at the start of the text.
    clickAt(59, 5);
    be->pushKey(kbCtrlY);
    be->pushText("-2");
    be->pushKey(kbAltI);
    be->pushText("beef");
    clickAt(36, 3);  // "Traffic Programme"
    clickAt(3, 4);   // "Compressed (d2)"
    be->pushKey(kbAltF);
    be->pushText("1\r100\rf\r");
    clickAt(66, 1);  // "Send"
    const std::vector<Bytes> want = {
        bytes({0x00, 0x03, 0xBE, 0xEF}),
        bytes({0x00, 0x04, 0xFF, 0xFE}),
        bytes({0x00, 0x11}),
        bytes({0x00, 0xA5}),
        afFrame({1, 100, 205}),
    };
    EXPECT_EQ(commands(5), want);

    ASSERT_TRUE(link->run(*app, [&] { return win->coderAfList->count == 3 && piReadout() == "beef"; }));
    EXPECT_EQ(codesOf(win->coderAfList), (Codes{1, 100, 205}));
    EXPECT_EQ(ltdReadout(), "-2    ");
    EXPECT_EQ(tpIndicator(), "On ");
    EXPECT_EQ(diIndicator(2), "On ");
    be->pushKey(kbEsc);  // the editor covers part of the coder's list
    commandsIn(1);
    EXPECT_EQ(coderCell(0), "1     ");
    EXPECT_EQ(coderCell(1), "100   ");
    EXPECT_EQ(coderCell(2), "Filler");
}

TEST_F(SettingsTest, SendTwiceBeforeTheTaskSendsGoesOutOnceWithTheNewestValues)
{
    ASSERT_TRUE(connect());
    send();
    win->piInput->setValue(0x1234);
    win->tpBox->press(0);
    win->diBoxes->press(3);
    AfListData second = afList({7, 8});
    win->afList->setData(&second);
    send();
    const std::vector<Bytes> want = {
        bytes({0x00, 0x03, 0x12, 0x34}),
        bytes({0x00, 0x04, 0x00, 0x00}),
        bytes({0x00, 0x11}),
        bytes({0x00, 0xA9}),  // d0 as reported, d3 pressed
        afFrame({7, 8}),
    };
    EXPECT_EQ(commands(5), want);
    EXPECT_TRUE(commandsIn(3).empty()) << "each once";
}

// A long list the coder can put on the air: 25 frequencies from `from` on,
// then fillers, which it drops.
Codes longList(std::size_t n, int from)
{
    Codes c(n, 205);
    for (std::size_t i = 0; i < 25 && i < n; ++i)
        c[i] = static_cast<std::uint8_t>(from + static_cast<int>(i));
    return c;
}

TEST_F(SettingsTest, ASecondSendWhileTheListIsOnTheWireDoesNotTearIt)
{
    ASSERT_TRUE(connect());
    // The second reaches past where the first frame stands.
    const Codes first = longList(200, 1), second = longList(180, 100);
    AfListData d = afList(first);
    win->afList->setData(&d);
    send();

    // Halfway through the AF list frame, the operator changes the list and
    // sends again.
    ASSERT_TRUE(link->run(*app, [&] {
        const Bytes& f = link->frameInProgress();
        return f.size() > 9 + 100 && f[9] == 0x00 && f[10] == 0x01;
    }));
    d = afList(second);
    win->afList->setData(&d);
    send();

    const std::vector<Bytes> got = commands(10);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[4], afFrame(first)) << "the frame went out whole, with the list it began with";
    EXPECT_EQ(got[9], afFrame(second)) << "then the new list, in a frame of its own";
    for (std::size_t i = 5; i < 9; ++i)
        EXPECT_EQ(got[i], got[i - 5]) << "the other four again, unchanged, in their order";
}

TEST_F(SettingsTest, AListOf1024CodesGoesOutAndComesBackWhole)
{
    ASSERT_TRUE(connect());
    const Codes full = longList(1024, 7);
    AfListData d = afList(full);
    win->afList->setData(&d);
    send();
    const std::vector<Bytes> sent = commands(5);
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[4], afFrame(full));
    ASSERT_TRUE(link->run(*app, [&] { return win->coderAfList->count == 1024; }));
    EXPECT_EQ(codesOf(win->coderAfList), full);
    EXPECT_EQ(win->coderAfList->range, 1024) << "a full list has no empty slot";
}

// Acceptance: a PI sent while the line is down, then Send pressed again
// and again once it is back (as an operator who saw "No response" does):
// the coder's reports of its old PI, which come first after the outage,
// never take the input back, and the new PI reaches the coder.
TEST_F(SettingsTest, APiSentDuringAnOutageReachesTheCoderWhateverItReportsMeanwhile)
{
    ASSERT_TRUE(connect());
    EXPECT_EQ(piReadout(), "d3a1");
    link->coder().faults().setRate(Fault::silence, 1.0);
    ASSERT_TRUE(link->runCycles(*app, 3));
    be->pushKey(kbAltI);
    be->pushKey(kbCtrlY);
    be->pushText("1234");
    be->pushKey(kbAltS);
    ASSERT_TRUE(link->runCycles(*app, 3));
    link->coder().faults().clear();
    std::vector<Bytes> got;
    for (int i = 0; i < 40; ++i) {
        be->pushKey(kbAltS);
        const std::int64_t until = link->clock().now() + 50'000'000;
        ASSERT_TRUE(link->run(*app, [&] { return link->clock().now() >= until; }));
        for (Bytes& c : link->takeCommands())
            got.push_back(std::move(c));
    }
    EXPECT_EQ(std::count(got.begin(), got.end(), bytes({0x00, 0x03, 0xD3, 0xA1})), 0);
    EXPECT_GE(std::count(got.begin(), got.end(), bytes({0x00, 0x03, 0x12, 0x34})), 1);
    ASSERT_TRUE(link->runCycles(*app, 3));
    EXPECT_EQ(piReadout(), "1234");
    EXPECT_STREQ(win->piInput->data, "1234");
    EXPECT_EQ(link->coder().state().pi, 0x1234);
}

TEST_F(SettingsTest, ValuesTheCoderCannotCarryAreRefusedAndNothingGoesOut)
{
    ASSERT_TRUE(connect());
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* said;
    };
    const Case cases[] = {
        {"LTD 99", [this] { be->pushKey(kbCtrlY); clickAt(59, 5); be->pushKey(kbCtrlY); be->pushText("99"); },
         "Local time difference 99: at most 28"},
        {"LTD -25", [this] { clickAt(59, 5); be->pushKey(kbCtrlY); be->pushText("-25"); },
         "Local time difference -25: at least -24"},
        {"AF code 206", [this] { clickAt(59, 5); be->pushKey(kbCtrlY); be->pushText("2");
                                 be->pushKey(kbAltF); be->pushText("18\r206\r"); },
         "AF list, item 2: code 206 is no AF code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        be->pushKey(kbAltS);
        EXPECT_TRUE(commandsIn(3).empty());
        EXPECT_TRUE(says(c.said)) << statusLine();
    }
}

TEST_F(SettingsTest, ThePiInputSaysWhatGoesOutAndWhatItRefuses)
{
    ASSERT_TRUE(connect());
    be->pushKey(kbAltI);
    be->pushKey(kbCtrlY);
    be->pushText("c2o");
    ASSERT_TRUE(link->runCycles(*app, 1));
    EXPECT_TRUE(says("'o' is not a hex digit")) << statusLine();
    be->pushText("1");
    // The message stays for its few seconds; then the hint tells.
    ASSERT_TRUE(link->run(*app, [&] { return says("Goes out as PI 0C21"); }));
    EXPECT_STREQ(win->piInput->data, "c21");
    // A hot letter that a button takes is no refusal: 's' presses Send.
    be->pushText("s");
    EXPECT_EQ(commands(5).at(0), bytes({0x00, 0x03, 0x0C, 0x21}));
    EXPECT_FALSE(says("'s'")) << statusLine();
}

TEST_F(SettingsTest, TheLocalTimeDifferenceShowsWhatItMeans)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.localTime = 2; }));
    EXPECT_EQ(shown(58, 4, 16), "= UTC+1:00      ");
    clickAt(59, 5);
    be->pushKey(kbCtrlY);
    be->pushText("-9");
    ASSERT_TRUE(link->runCycles(*app, 1));
    EXPECT_EQ(shown(58, 4, 16), "= UTC-4:30      ");
    EXPECT_TRUE(says("-9 half hours: UTC-4:30 goes out")) << statusLine();
    be->pushText("9");
    ASSERT_TRUE(link->runCycles(*app, 1));
    EXPECT_EQ(shown(58, 4, 16), "out of range    ");
    EXPECT_TRUE(says("In half hours: -24 (UTC-12:00) to 28 (UTC+14:00)")) << statusLine();
}

}  // namespace

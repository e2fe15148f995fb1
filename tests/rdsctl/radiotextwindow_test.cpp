// The radio text window: what "~S~end" puts on the line, and how the coder's
// reports show in the read-outs and the inputs.
#include "rdsctl/radiotextwindow.h"

#include <cstring>

#include "rdsctl/commands.h"
#include "tests/rdsctl/rdsctlfixture.h"
#include "tv/tinputline.h"
#include "tv/tkeys.h"
#include "tv/tradiobuttons.h"

namespace {

const std::string blocks(std::size_t n)
{
    return std::string(n, '\xDB');
}

std::string padded(const std::string& s, std::size_t n)
{
    return s + std::string(n - s.size(), ' ');
}

// The dialog is centred vertically: its point (x, y) is the screen's (x, y + 7).
class RadioTextTest : public RdsctlTest {
protected:
    void SetUp() override
    {
        RdsctlTest::SetUp();
        win = window<RadioTextWindow>(cmShowRadioText);
        ASSERT_NE(win, nullptr);
        show(cmShowRadioText);
    }
    std::string readoutA() { return text(9, 9, 64); }
    std::string readoutB() { return text(9, 12, 64); }
    std::string flagReadout() { return text(33, 15, 2); }
    // Types into a text input, reached by its label's hot key, emptied first.
    void type(ushort hotKey, const std::string& s)
    {
        be->pushKey(hotKey);
        be->pushKey(kbCtrlY);
        be->pushText(s);
    }
    void chooseFlag(bool b)
    {
        if ((win->flagButtons->value == 1) != b) {
            be->pushKey(kbAltF);
            be->pushKey(kbDown);
        }
    }

    RadioTextWindow* win = nullptr;
};

TEST_F(RadioTextTest, LayoutAndStartPlaceholders)
{
    EXPECT_EQ(win->getBounds(), TRect(0, 6, 76, 17)) << "centred vertically on the desktop";
    EXPECT_EQ(win->dataSize(), 132);
    EXPECT_TRUE(win->valid(cmValid));
    EXPECT_EQ(text(1, 8, 8), " TextA  ");
    EXPECT_EQ(text(1, 11, 8), " TextB  ");
    EXPECT_EQ(readoutA(), std::string(64, '\x13'));
    EXPECT_EQ(readoutB(), std::string(64, '\x13'));
    EXPECT_EQ(flagReadout(), " *");
    EXPECT_EQ(text(1, 15, 31), " TextA/TextB Flag  (\x07) A  ( ) B");
    EXPECT_EQ(win->textAInput->maxLen, 64);
}

TEST_F(RadioTextTest, SendPutsBothTextsAndTheFlagOnTheLine)
{
    ASSERT_TRUE(connect());
    const std::string t32(32, 'x');
    const std::string t33 = "0123456789abcdefghijklmnopqrstuvw";   // 33 characters
    const std::string t64(64, '\xE9');   // code page 437 bytes pass as they are
    struct Case {
        std::string a, b;
        bool flagB;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {"HELLO", "", false, {bytes({0, 0x16}) + padded("HELLO", 32), bytes({0, 0x17}) + padded("", 32), bytes({0, 0x1A})}},
        {t32, t33, true, {bytes({0, 0x16}) + t32, bytes({0, 0x19}) + padded(t33, 64), bytes({0, 0x1B})}},
        {t64, "B", true, {bytes({0, 0x18}) + t64, bytes({0, 0x17}) + padded("B", 32), bytes({0, 0x1B})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        type(kbAltA, c.a);
        type(kbAltB, c.b);
        chooseFlag(c.flagB);
        be->pushKey(kbEnter);   // "~S~end" is the default button
        EXPECT_EQ(commands(3), c.sent);
        EXPECT_TRUE(commandsIn(3).empty()) << "sent once";
    }
    // The coder reports the last texts back.
    EXPECT_EQ(readoutA(), t64);
    EXPECT_EQ(readoutB(), padded("B", 32) + blocks(32));
    EXPECT_EQ(flagReadout(), " B");
    EXPECT_STREQ(win->textBInput->data, "B");
}

TEST_F(RadioTextTest, ReportsShowTheTextAndReplaceTheInput)
{
    char news[33] = {};
    std::memcpy(news, padded("NEWS", 32).c_str(), 32);
    reply(23, news);
    EXPECT_EQ(readoutB(), padded("NEWS", 32) + blocks(32));
    EXPECT_STREQ(win->textBInput->data, "NEWS") << "without the trailing blanks";
    EXPECT_EQ(text(9, 11, 6), "NEWS  ");
    EXPECT_EQ(readoutA(), std::string(64, '\x13')) << "text A waits for its own report";

    char full[65] = {};
    const std::string sixtyFour = padded("Traffic on the A1 between exits 4 and 5", 63) + "!";
    std::memcpy(full, sixtyFour.c_str(), 64);
    reply(24, full);
    EXPECT_EQ(readoutA(), sixtyFour);
    EXPECT_EQ(std::string(win->textAInput->data), sixtyFour);

    // The operator's typing, not sent yet, stays; the read-out shows the
    // report.
    win->textBInput->select();
    be->pushKey(kbEnd);
    be->pushText(" TYPED");
    while (!be->queueEmpty()) {
        TEvent e;
        app->getEvent(e);
        app->handleEvent(e);
    }
    EXPECT_STREQ(win->textBInput->data, "NEWS TYPED");
    char weather[33] = {};
    std::memcpy(weather, padded("WEATHER", 32).c_str(), 32);
    reply(23, weather);
    EXPECT_STREQ(win->textBInput->data, "NEWS TYPED");
    EXPECT_EQ(readoutB().substr(0, 8), "WEATHER ");

    reply(27);
    EXPECT_EQ(flagReadout(), " B");
    EXPECT_EQ(win->flagButtons->value, 1);
    reply(26);
    EXPECT_EQ(flagReadout(), " A");
    EXPECT_EQ(win->flagButtons->value, 0);
    cycleStarts();
    EXPECT_EQ(commTask.queueHead(), nullptr) << "reports send nothing";
}

TEST_F(RadioTextTest, AThirtyTwoCharacterReportIsReadNoFurtherThanItsPayload)
{
    // A payload of exactly 32 characters without a terminator (under the
    // sanitizer, any read beyond it is caught).
    auto payload = std::make_unique<char[]>(32);
    std::memset(payload.get(), 'Z', 32);
    reply(22, payload.get());
    EXPECT_EQ(std::string(win->textAInput->data), std::string(32, 'Z'));
    EXPECT_EQ(readoutA(), std::string(32, 'Z') + blocks(32));
}

TEST_F(RadioTextTest, ASecondSendDoesNotTearTheFrameOnTheWire)
{
    ASSERT_TRUE(connect());
    const std::string first = "FIRST TEXT, WHOLE AS IT BEGAN...";    // 32 characters
    const std::string second = "second text, in a frame its own";    // 31
    type(kbAltA, first);
    type(kbAltB, "B ONE");
    be->pushKey(kbAltS);
    // Half-way through text A's frame, the operator sends new texts.
    ASSERT_TRUE(link->run(*app, [&] {
        const Bytes& f = link->frameInProgress();
        return f.size() > 20 && f[3] == 34 && f[10] == 0x16;
    }));
    type(kbAltA, second);
    type(kbAltB, "B TWO");
    be->pushKey(kbAltS);
    EXPECT_EQ(commands(4), (std::vector<Bytes>{
                               bytes({0, 0x16}) + first,                 // whole, as it began
                               bytes({0, 0x17}) + padded("B TWO", 32),   // still waiting: the newest text
                               bytes({0, 0x1A}),
                               bytes({0, 0x16}) + padded(second, 32),    // in a frame of its own
                           }));
    EXPECT_TRUE(commandsIn(3).empty());
    EXPECT_EQ(readoutA(), padded(second, 32) + blocks(32));
}

TEST_F(RadioTextTest, ARepeatedReportRedrawsNothing)
{
    char news[33] = {};
    std::memcpy(news, padded("NEWS", 32).c_str(), 32);
    reply(23, news);
    reply(27);
    TScreen::flush();
    const TPoint marks[] = {{9, 12}, {70, 12}, {9, 11}, {34, 15}, {28, 15}};
    for (TPoint p : marks)
        TScreen::cell(p.x, p.y)->ch = '#';
    reply(23, news);
    reply(27);
    for (TPoint p : marks)
        EXPECT_EQ(TScreen::cell(p.x, p.y)->ch, '#') << "redrawn at " << p.x << "," << p.y;
}

}  // namespace

// The Communication status window, fed the link's broadcasts the way the
// communication task sends them (broadcastToApplication).
#include <gtest/gtest.h>

#include <string>

#include "link/commnotice.h"
#include "tests/tv/tvfixture.h"
#include "views/applicationlink.h"
#include "views/commstatuswindow.h"

namespace {


class CommStatusTest : public TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        win = new CommStatusWindow();
        app->deskTop->insert(win);
    }
    // As the task does it: a cycle's start to the views that listen for it,
    // the rest to the application; never cleared by anyone.
    void send(ushort command, void* info = nullptr)
    {
        if (command == cmCommState)
            broadcastToApplication(command, info);
        else
            EXPECT_EQ(message(app.get(), evBroadcast, command, info), nullptr) << "broadcast left uncleared";
    }
    void state(std::uint16_t linkState) { CommNotice n{linkState, nullptr}; send(cmCommState, &n); }
    void reply() { CommNotice n{3, nullptr}; send(cmCommReply, &n); }
    void extReply() { CommNotice n{3, nullptr}; send(cmCommExtReply, &n); }
    void error(const char* text) { send(cmCommError, const_cast<char*>(text)); }

    // The window's rows on the screen (the desktop starts at row 1).
    std::string countersLine() { return text(7, 2, 46); }
    std::string current() { return text(24, 3, 29); }
    std::string last() { return text(24, 4, 29); }
    static std::string pad(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

    CommStatusWindow* win = nullptr;
};

TEST_F(CommStatusTest, LayoutBeforeAnyBroadcast)
{
    EXPECT_EQ(win->getBounds(), TRect(5, 0, 55, 5));
    EXPECT_EQ(u(text(5, 1, 50)), "╔═[■]═════════ Communication status ═════════════╗");
    EXPECT_EQ(text(5, 2, 50), "\xBA" + std::string(48, ' ') + "\xBA");
    EXPECT_EQ(text(5, 3, 50), "\xBA Current status" + std::string(33, ' ') + "\xBA");
    EXPECT_EQ(text(5, 4, 50), "\xBA Last error" + std::string(37, ' ') + "\xBA");
    EXPECT_EQ(win->okShown, 0);
    EXPECT_EQ(win->counters->width, 47);
    EXPECT_EQ(win->currentStatus->getBounds(), TRect(19, 2, 48, 3));
    EXPECT_EQ(win->lastError->getBounds(), TRect(19, 3, 48, 4));

    auto* ps = new CommStatusWindow(CommStatusWindow::psctlX);
    EXPECT_EQ(ps->getBounds(), TRect(1, 0, 51, 5));
    delete ps;
}

TEST_F(CommStatusTest, CountsAndWritesCommunicationOkOnceACycleHasCompletedSinceTheLastError)
{
    // The first cycle: its items count, but it has not completed yet.
    state(2);
    EXPECT_EQ(countersLine(), pad("req:1 items OK:0", 46));
    reply();
    extReply();
    EXPECT_EQ(countersLine(), pad("req:1 items OK:2", 46)) << "no errors part before the first error";
    EXPECT_EQ(current(), std::string(29, ' '));
    // The next cycle says the first one completed.
    state(1);
    EXPECT_EQ(current(), pad("*** Communication OK ***", 29));
    EXPECT_EQ(last(), std::string(29, ' '));

    // Written only once: a text put over it stays through further cycles.
    *win->currentStatus << "marker";
    win->currentStatus->update();
    reply();
    state(1);
    EXPECT_EQ(current(), pad("marker", 29));

    error("No response");
    EXPECT_EQ(countersLine(), pad("req:3 items OK:3 errors:1", 46));
    EXPECT_EQ(current(), pad("No response", 29));
    EXPECT_EQ(last(), pad("No response", 29));
    EXPECT_EQ(win->okShown, 0);

    // Good items of cycles that fail later do not make the link OK.
    for (int cycle = 0; cycle < 3; ++cycle) {
        state(2);
        reply();
        extReply();
        error("Illegal RC");
        EXPECT_EQ(current(), pad("Illegal RC", 29));
    }
    EXPECT_EQ(countersLine(), pad("req:6 items OK:9 errors:4", 46)) << "the items still count";

    state(2);
    reply();
    EXPECT_EQ(current(), pad("Illegal RC", 29));
    state(1);
    EXPECT_EQ(current(), pad("*** Communication OK ***", 29));
    EXPECT_EQ(last(), pad("Illegal RC", 29)) << "the last error stays";
    EXPECT_EQ(countersLine(), pad("req:8 items OK:10 errors:4", 46));
}

TEST_F(CommStatusTest, LongErrorTextsAreCutAndAMissingTextShowsBlank)
{
    error("An error text far longer than twenty-nine columns");
    EXPECT_EQ(current(), "An error text far longer than");
    EXPECT_EQ(last(), "An error text far longer than");
    EXPECT_EQ(text(53, 3, 2), " \xBA") << "nothing beyond the view";

    send(cmCommError, nullptr);
    EXPECT_EQ(current(), std::string(29, ' '));
    EXPECT_EQ(countersLine(), pad("req:0 items OK:0 errors:2", 46));
}

TEST_F(CommStatusTest, CountersLineShowsLargeCountsAndRestartsWhenRequestsWrap)
{
    win->counters->requests = 4294967294u;
    win->counters->itemsOk = 4294967295u;
    win->counters->errors = 4294967295u;
    state(1);
    EXPECT_EQ(countersLine(), "req:4294967295 items OK:4294967295 errors:4294");
    state(1);
    EXPECT_EQ(countersLine(), pad("req:0 items OK:0", 46));
    state(1);
    EXPECT_EQ(countersLine(), pad("req:1 items OK:0", 46)) << "the view keeps working after a cut line";
}

TEST_F(CommStatusTest, IgnoresOtherCommandsAndAnswersCommandsAsBroadcasts)
{
    send(cmCommandSetChanged);
    EXPECT_EQ(countersLine(), std::string(46, ' '));
    // The same commands as evCommand events count as well; one without its
    // notice counts and shows nothing more.
    message(win, evCommand, cmCommState, nullptr);
    EXPECT_EQ(countersLine(), pad("req:1 items OK:0", 46));
    EXPECT_EQ(current(), std::string(29, ' '));
}

}  // namespace

// The start of each poll cycle reaches the views that listen for it, and
// only those; every other broadcast of the link reaches every view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/commnotice.h"
#include "tests/tv/tvfixture.h"
#include "tv/tdialog.h"
#include "views/applicationlink.h"
#include "views/commcyclelistener.h"

namespace {

// A view that writes down the broadcasts it hears, by name.
class Ear : public TView {
public:
    Ear(std::string name, bool listens) : TView(TRect(1, 1, 2, 2)), name(std::move(name))
    {
        // TView's default mask leaves broadcasts out, so without this bit "quiet" would miss even
        // the ordinary ones.
        eventMask |= evBroadcast;
        if (listens)
            cycles.emplace(this);
    }
    void handleEvent(TEvent& event) override
    {
        TView::handleEvent(event);
        if (event.what != evBroadcast)
            return;
        // Only this command's infoPtr is read as a CommNotice; cmCommError carries a text there. A
        // null notice is written down as code 0.
        if (event.message.command == cmCommState) {
            const auto* n = static_cast<const CommNotice*>(event.message.infoPtr);
            heard->push_back(name + ":state " + std::to_string(n != nullptr ? n->code : 0));
        } else {
            heard->push_back(name + ":" + std::to_string(event.message.command));
        }
        // Runs last, after the entry is in the list, so a callback that ends this view's listening
        // doesn't lose the delivery in progress.
        if (onHear)
            onHear();
    }

    std::string name;
    std::vector<std::string>* heard = nullptr;
    // Filled while the view listens for cycles. Being a member, it ends with the view at the
    // latest; reset() ends it earlier and leaves the view in its group.
    std::optional<CommCycleListener> cycles;
    std::function<void()> onHear;
};

class CommCycleTest : public TvTest {
protected:
    // The log is attached before the view is inserted, since handleEvent writes through it
    // unchecked. With a null owner the caller has to delete the view.
    Ear* ear(const std::string& name, bool listens, TGroup* owner)
    {
        auto* e = new Ear(name, listens);
        e->heard = &heard;
        if (owner != nullptr)
            owner->insert(e);
        return e;
    }
    // Starts from an empty log, so the result holds this one cycle. The notice is a local, good
    // only until the call returns.
    std::vector<std::string> cycle(std::uint16_t linkState = 1)
    {
        heard.clear();
        CommNotice n{linkState, nullptr};
        broadcastToApplication(cmCommState, &n);
        return heard;
    }
    std::vector<std::string> heard;
};

TEST_F(CommCycleTest, ACycleReachesTheListenersAndEveryOtherBroadcastEveryView)
{
    auto* front = new TDialog(TRect(0, 0, 20, 6), "front");
    auto* back = new TDialog(TRect(30, 0, 50, 6), "back");
    app->deskTop->insert(back);
    ear("back", true, back);
    ear("quiet", false, back);
    // "front" now lies above "back" but its ear begins to listen later, so the Z order and the
    // listening order differ.
    app->deskTop->insert(front);
    ear("front", true, front);
    ear("app", true, app.get());

    EXPECT_EQ(cycle(2), (std::vector<std::string>{"back:state 2", "front:state 2", "app:state 2"}))
        << "in the order the views began to listen, whatever the Z order";
    EXPECT_EQ(cycle(1), (std::vector<std::string>{"back:state 1", "front:state 1", "app:state 1"}))
        << "every cycle, changed or not";
    EXPECT_EQ(cycle(1).size(), 3u);

    heard.clear();
    CommNotice reply{3, nullptr};
    broadcastToApplication(cmCommReply, &reply);
    broadcastToApplication(cmCommError, const_cast<char*>("Timeout"));
    // Sorted because the order in which the views hear these two is not under test: four views
    // times two commands, "quiet" included, make eight entries.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"app:102", "app:104", "back:102", "back:104", "front:102", "front:104",
                                                "quiet:102", "quiet:104"}));
}

// As a broadcast through the application would: hidden and disabled views
// hear it too, views outside the application's tree and views whose mask
// takes no broadcasts do not, and a destroyed view is gone from the list.
TEST_F(CommCycleTest, OnlyViewsInTheApplicationsTreeThatTakeBroadcastsHearTheCycle)
{
    auto* win = new TDialog(TRect(0, 0, 20, 6), "w");
    app->deskTop->insert(win);
    ear("hidden", true, win)->hide();
    ear("disabled", true, win)->setState(sfDisabled, True);
    ear("deaf", true, win)->eventMask &= static_cast<ushort>(~evBroadcast);
    Ear* loose = ear("loose", true, nullptr);
    auto* away = new TDialog(TRect(0, 0, 20, 6), "away");  // never inserted
    ear("away", true, away);
    Ear* gone = ear("gone", true, win);
    // Begins to listen while in the window and is then taken out: it misses the first cycle but
    // hears the second once it is back, without registering again.
    Ear* taken = ear("taken", true, win);
    win->remove(taken);

    EXPECT_EQ(cycle(), (std::vector<std::string>{"hidden:state 1", "disabled:state 1", "gone:state 1"}));
    win->remove(gone);
    delete gone;
    win->insert(taken);
    EXPECT_EQ(cycle(), (std::vector<std::string>{"hidden:state 1", "disabled:state 1", "taken:state 1"}));

    // Neither was inserted into the application, so the test deletes them itself; "away" takes its
    // ear with it. The three listeners left still hear the cycle.
    delete loose;
    delete away;
    EXPECT_EQ(cycle().size(), 3u);
}

TEST_F(CommCycleTest, ViewsMayComeAndGoWhileACycleIsDelivered)
{
    auto* win = new TDialog(TRect(0, 0, 20, 6), "w");
    app->deskTop->insert(win);
    Ear* first = ear("first", true, win);
    Ear* second = ear("second", true, win);
    Ear* third = ear("third", true, win);
    Ear* late = nullptr;
    // Acts in the first cycle only, as "late" is set from then on. It deletes the listener due
    // next and adds another in the middle of the delivery.
    first->onHear = [&] {
        if (late != nullptr)
            return;
        win->remove(second);
        delete second;
        late = ear("late", true, win);
    };
    EXPECT_EQ(cycle(), (std::vector<std::string>{"first:state 1", "third:state 1"}))
        << "the one gone hears nothing, the new one waits for the next cycle";
    EXPECT_EQ(cycle(), (std::vector<std::string>{"first:state 1", "third:state 1", "late:state 1"}));
    ASSERT_NE(late, nullptr);

    // A view that stops listening from inside its own delivery.
    third->onHear = [&] { third->cycles.reset(); };
    // "third" is still here because it wrote its entry before it stopped listening; the next cycle
    // leaves it out.
    EXPECT_EQ(cycle(), (std::vector<std::string>{"first:state 1", "third:state 1", "late:state 1"}));
    EXPECT_EQ(cycle(), (std::vector<std::string>{"first:state 1", "late:state 1"}));
    first->onHear = third->onHear = nullptr;  // they see this test's locals
}

}  // namespace

// TGroup: delivery of events, the current view and focus, modal runs, data records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tv/tvfixture.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tkeys.h"

namespace {

std::vector<std::string> journal;

// A view that writes what it receives into the journal and optionally clears it.
class Probe : public TView {
public:
    Probe(const TRect& r, const char* aName, ushort opts = ofSelectable, bool aClears = false)
        : TView(r), name(aName), clears(aClears)
    {
        options |= opts;
        eventMask |= evBroadcast;
    }
    void handleEvent(TEvent& event) override
    {
        TView::handleEvent(event);
        if (event.what == evNothing)
            return;
        std::string kind = event.what == evKeyDown ? "key" : event.what == evCommand ? "cmd"
                         : event.what == evBroadcast ? "bc" : "mouse";
        journal.push_back(name + ":" + kind);
        if (clears)
            clearEvent(event);
    }
    ushort dataSize() override { return static_cast<ushort>(data.size()); }
    void getData(void* rec) override { std::memcpy(rec, data.data(), data.size()); }
    void setData(void* rec) override { std::memcpy(data.data(), rec, data.size()); }

    std::string name;
    bool clears;
    std::string data;
};

class GroupTest : public TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        journal.clear();
        dialog = new TDialog(TRect(0, 0, 40, 15), "G");
        app->deskTop->insert(dialog);
    }
    void send(ushort what, ushort command = 0)
    {
        TEvent e;
        e.what = what;
        if (what == evKeyDown) {
            e.keyDown.keyCode = kbF2;
            e.keyDown.controlKeyState = 0;
        } else {
            e.message.command = command;
            e.message.infoPtr = nullptr;
        }
        dialog->handleEvent(e);
    }
    TDialog* dialog = nullptr;
};

TEST_F(GroupTest, KeysAndCommandsGoPreProcessFocusedPostProcess)
{
    dialog->insert(new Probe(TRect(1, 1, 5, 2), "post", ofPostProcess));
    dialog->insert(new Probe(TRect(1, 2, 5, 3), "pre", ofPreProcess));
    dialog->insert(new Probe(TRect(1, 3, 5, 4), "focused"));
    dialog->insert(new Probe(TRect(1, 4, 5, 5), "bystander", 0));

    for (ushort what : {ushort(evKeyDown), ushort(evCommand)}) {
        journal.clear();
        send(what, 200);
        std::string k = what == evKeyDown ? "key" : "cmd";
        EXPECT_EQ(journal, (std::vector<std::string>{"pre:" + k, "focused:" + k, "post:" + k}));
    }
    journal.clear();
    send(evBroadcast, 200);
    EXPECT_EQ(journal.size(), 4u) << "a broadcast reaches every subview";
}

TEST_F(GroupTest, AClearedEventGoesNoFurther)
{
    dialog->insert(new Probe(TRect(1, 1, 5, 2), "post", ofPostProcess));
    dialog->insert(new Probe(TRect(1, 3, 5, 4), "focused", ofSelectable, true));
    journal.clear();
    send(evKeyDown);
    EXPECT_EQ(journal, std::vector<std::string>{"focused:key"});
}

TEST_F(GroupTest, DisabledViewsGetOnlyBroadcastsAndMasksFilter)
{
    auto* off = new Probe(TRect(1, 1, 5, 2), "off", ofPreProcess);
    dialog->insert(off);
    off->setState(sfDisabled, True);
    auto* deaf = new Probe(TRect(1, 2, 5, 3), "deaf", ofPreProcess);
    deaf->eventMask = evBroadcast;
    dialog->insert(deaf);
    send(evKeyDown);
    send(evCommand, 200);
    EXPECT_TRUE(journal.empty());
    send(evBroadcast, 200);
    EXPECT_EQ(journal.size(), 2u) << ::testing::PrintToString(journal);
}

TEST_F(GroupTest, MouseGoesToTheTopmostViewUnderThePointer)
{
    dialog->insert(new Probe(TRect(1, 1, 10, 5), "back", 0));
    dialog->insert(new Probe(TRect(5, 2, 15, 6), "front", 0));
    dialog->insert(new Probe(TRect(1, 8, 10, 9), "line", 0));
    auto* minusOne = new Probe(TRect(1, 9, 20, 8), "height-1", 0);
    dialog->insert(minusOne);
    TPoint base = dialog->makeGlobal({0, 0});
    auto click = [&](int x, int y) {
        TEvent e;
        e.what = evMouseDown;
        e.mouse.where = base + TPoint{x, y};
        e.mouse.buttons = mbLeftButton;
        dialog->handleEvent(e);
    };
    click(6, 3);
    click(2, 2);
    click(3, 8);
    EXPECT_EQ(journal, (std::vector<std::string>{"front:mouse", "back:mouse", "line:mouse"}));
}

TEST_F(GroupTest, LastSelectableInsertedIsCurrentAndTabFollowsInsertionOrder)
{
    auto* a = new Probe(TRect(1, 1, 5, 2), "a");
    auto* b = new Probe(TRect(1, 2, 5, 3), "b");
    auto* label = new Probe(TRect(1, 3, 5, 4), "label", 0);
    auto* c = new Probe(TRect(1, 4, 5, 5), "c");
    for (TView* v : std::vector<TView*>{a, b, label, c})
        dialog->insert(v);
    EXPECT_EQ(dialog->current, c);
    EXPECT_TRUE(c->getState(sfSelected | sfFocused));

    std::vector<TView*> order;
    for (int i = 0; i < 4; ++i) {
        TEvent e;
        e.what = evKeyDown;
        e.keyDown.keyCode = kbTab;
        e.keyDown.controlKeyState = 0;
        dialog->handleEvent(e);
        order.push_back(dialog->current);
    }
    EXPECT_EQ(order, (std::vector<TView*>{a, b, c, a}));
    EXPECT_FALSE(c->getState(sfSelected));

    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = kbShiftTab;
    e.keyDown.controlKeyState = 0;
    dialog->handleEvent(e);
    EXPECT_EQ(dialog->current, c);
}

TEST_F(GroupTest, MakeFirstReordersAndSelects)
{
    auto* w1 = new TWindow(TRect(0, 0, 20, 8), "one", 1);
    auto* w2 = new TWindow(TRect(5, 2, 25, 10), "two", 2);
    app->deskTop->insert(w1);
    app->deskTop->insert(w2);
    EXPECT_EQ(app->deskTop->current, w2);
    EXPECT_EQ(app->deskTop->first(), w2);
    w1->makeFirst();
    EXPECT_EQ(app->deskTop->first(), w1);
    EXPECT_EQ(app->deskTop->current, w1);
    EXPECT_TRUE(w1->getState(sfActive));
    EXPECT_FALSE(w2->getState(sfActive));
    w1->makeFirst();  // already first: nothing changes
    EXPECT_EQ(app->deskTop->first(), w1);
    EXPECT_EQ(app->deskTop->current, w1);
}

// A window that records the focus broadcasts its subviews send it.
class FocusWindow : public TWindow {
public:
    FocusWindow(const TRect& r) : TWindow(r, "f", wnNoNumber) {}
    void handleEvent(TEvent& event) override
    {
        // Only our own subviews' notices: the desktop passes on its windows' ones too.
        if (event.what == evBroadcast && (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus) &&
            static_cast<TView*>(event.message.infoPtr)->owner == this)
            log.push_back({event.message.command, static_cast<TView*>(event.message.infoPtr)});
        TWindow::handleEvent(event);
    }
    std::vector<std::pair<ushort, TView*>> log;
};

TEST_F(GroupTest, FocusChangesAreBroadcastToTheOwnerAlsoWhenTheWindowIsLeft)
{
    auto* w = new FocusWindow(TRect(0, 0, 30, 10));
    app->deskTop->insert(w);
    auto* a = new Probe(TRect(1, 1, 5, 2), "a");
    auto* b = new Probe(TRect(1, 2, 5, 3), "b");
    w->insert(a);
    w->insert(b);
    w->log.clear();
    a->select();
    using Log = std::vector<std::pair<ushort, TView*>>;
    EXPECT_EQ(w->log, (Log{{cmReleasedFocus, b}, {cmReceivedFocus, a}}));

    w->log.clear();
    auto* other = new TWindow(TRect(10, 5, 40, 15), "other", wnNoNumber);
    app->deskTop->insert(other);  // w is no longer the active window
    EXPECT_EQ(w->log, (Log{{cmReleasedFocus, a}}));
    EXPECT_TRUE(a->getState(sfSelected)) << "the selection stays";
    EXPECT_FALSE(a->getState(sfFocused));
}

// A dialog that refuses to close the first n times it is asked.
class StubbornDialog : public TDialog {
public:
    StubbornDialog(int aRefusals) : TDialog(TRect(0, 0, 30, 8), "S"), refusals(aRefusals) {}
    Boolean valid(ushort command) override
    {
        ++asked;
        if (command == cmOK && refusals > 0) {
            --refusals;
            return False;
        }
        return TDialog::valid(command);
    }
    int refusals;
    int asked = 0;
};

TEST_F(GroupTest, ExecViewRepeatsWhileNotValidAndRestoresCurrentAndCommands)
{
    auto* w = new TWindow(TRect(0, 0, 30, 10), "w", 1);
    app->deskTop->insert(w);
    TView* before = app->deskTop->current;
    ASSERT_TRUE(TView::commandEnabled(cmNext)) << "a selected window enables cmNext";

    StubbornDialog d(2);
    d.insert(new TButton(TRect(2, 4, 12, 6), "O~K~", cmOK, bfDefault));
    be->pushKey(kbEnter);
    be->pushKey(kbEnter);
    be->pushKey(kbEnter);
    be->onDrained = [&](TMemoryBackend&) {
        ADD_FAILURE() << "the dialog should have closed";
        d.endModal(cmCancel);
    };
    // The dialog disables a command while it runs; execView must put it back.
    ASSERT_TRUE(TView::commandEnabled(150));
    struct Disabler : TView {
        Disabler() : TView(TRect(0, 0, 0, 0)) { eventMask = evBroadcast; }
        void handleEvent(TEvent& e) override
        {
            if (e.what == evBroadcast && e.message.command == cmRecordHistory)
                disableCommand(150);
        }
    };
    d.insert(new Disabler);

    ushort r = app->deskTop->execView(&d);
    EXPECT_EQ(r, cmOK);
    EXPECT_EQ(d.asked, 3);
    EXPECT_EQ(app->deskTop->current, before);
    EXPECT_TRUE(TView::commandEnabled(150)) << "execView restores the command set";
    EXPECT_FALSE(d.getState(sfModal));
    EXPECT_EQ(d.owner, nullptr);
}

TEST_F(GroupTest, EscEndsAModalDialogWithCancelAndDrainedInputEndsItToo)
{
    TDialog d(TRect(0, 0, 30, 8), "E");
    be->pushKey(kbEsc);
    EXPECT_EQ(app->deskTop->execView(&d), cmCancel);
    EXPECT_TRUE(be->queueEmpty());
    // Nothing queued: the backend's cmQuit unwinds the dialog with cmCancel.
    EXPECT_EQ(app->deskTop->execView(&d), cmCancel);
}

TEST_F(GroupTest, DataRecordsRunOverSubviewsInInsertionOrder)
{
    auto* a = new Probe(TRect(1, 1, 5, 2), "a");
    a->data = "AB";
    auto* none = new Probe(TRect(1, 2, 5, 3), "none", 0);
    auto* b = new Probe(TRect(1, 3, 5, 4), "b");
    b->data = "xyz";
    dialog->insert(a);
    dialog->insert(none);
    dialog->insert(b);
    EXPECT_EQ(dialog->dataSize(), 5);
    char rec[6] = {};
    dialog->getData(rec);
    EXPECT_STREQ(rec, "ABxyz");
    char in[] = "12345";
    dialog->setData(in);
    EXPECT_EQ(a->data, "12");
    EXPECT_EQ(b->data, "345");
}

TEST_F(GroupTest, ValidAsksEverySubview)
{
    struct Refuser : TView {
        Refuser() : TView(TRect(0, 0, 1, 1)) {}
        Boolean valid(ushort c) override { return c != cmQuit; }
    };
    dialog->insert(new Refuser);
    EXPECT_FALSE(dialog->valid(cmQuit));
    EXPECT_TRUE(dialog->valid(cmOK));
    EXPECT_TRUE(dialog->valid(cmCancel)) << "a dialog may always be cancelled";
}

TEST_F(GroupTest, MessageIsSynchronousAndReturnsTheClearer)
{
    auto* p = new Probe(TRect(1, 1, 5, 2), "p", 0, true);
    dialog->insert(p);
    EXPECT_EQ(message(dialog, evBroadcast, 300, nullptr), p);
    EXPECT_EQ(message(nullptr, evBroadcast, 300, nullptr), nullptr);
    p->clears = false;
    EXPECT_EQ(message(dialog, evBroadcast, 300, nullptr), nullptr);
}

// A list in the manner of the AF list: while it is selected its editor window
// sits in the list's owner, taken out again when the list loses the
// selection. Its destructor is written the Turbo Vision way: it deletes the
// editor only when no group holds it.
class ListWithEditor : public TView {
public:
    explicit ListWithEditor(const TRect& r) : TView(r), editor(new Editor) { options |= ofSelectable; }
    ~ListWithEditor() override
    {
        journal.push_back("list gone");
        if (editor->owner == nullptr)
            delete editor;
    }
    void setState(ushort aState, Boolean enable) override
    {
        const bool was = (state & sfSelected) != 0;
        TView::setState(aState, enable);
        if (!(aState & sfSelected) || owner == nullptr)
            return;
        if (enable && !was) {
            owner->insert(editor);
            journal.push_back("editor in");
        } else if (!enable && was) {
            owner->remove(editor);
            journal.push_back("editor out");
        }
    }

    struct Editor : TWindow {
        Editor() : TWindow(TRect(1, 1, 14, 5), "E", wnNoNumber)
        {
            flags = 0;
            options = static_cast<ushort>((options | ofPreProcess) & ~ofSelectable);
            state |= sfSelected;
        }
        ~Editor() override { journal.push_back("editor gone"); }
    };
    TWindow* editor;
};

TEST_F(GroupTest, AViewIsHiddenAndLosesTheSelectionBeforeAnythingIsDestroyed)
{
    enum Ending { closed, deletedAfterItsRun, programEnds };
    static const std::pair<Ending, const char*> endings[] = {
        {closed, "the dialog is closed"},
        {deletedAfterItsRun, "the dialog is deleted after its modal run"},
        {programEnds, "the program ends"},  // last: the application goes
    };
    for (const auto& [ending, what] : endings) {
        if (dialog == nullptr) {
            dialog = new TDialog(TRect(0, 0, 40, 15), "G");
            app->deskTop->insert(dialog);
        }
        dialog->insert(new Probe(TRect(1, 10, 5, 11), "other"));
        auto* list = new ListWithEditor(TRect(1, 1, 30, 8));
        dialog->insert(list);
        ASSERT_EQ(dialog->current, list) << what;
        ASSERT_EQ(list->editor->owner, dialog) << what;
        journal.clear();
        switch (ending) {
        case closed:
            dialog->close();
            break;
        case deletedAfterItsRun:
            app->deskTop->remove(dialog);
            delete dialog;
            break;
        case programEnds:
            app.reset();
            break;
        }
        dialog = nullptr;
        std::vector<std::string> seen;
        for (const std::string& j : journal)
            if (j.find(':') == std::string::npos)  // not the probe's broadcasts
                seen.push_back(j);
        const std::vector<std::string> expected = {"editor out", "list gone", "editor gone"};
        EXPECT_EQ(seen, expected) << what;
    }
}

}  // namespace

// The schedule editor as the operator drives it: opening it from a slot by
// Enter or a click, Store, Store refused while a number does not parse,
// Insert with Cancel, Cancel alone, and what it shows.
#include <gtest/gtest.h>

#include "psctl/psrequests.h"
#include "psctl/psruler.h"
#include "tests/psctl/psctlapp.h"
#include "tv/tdesktop.h"

namespace {

using namespace psctltest;

// The editor sits at desktop (3, 6): screen (3, 7). Its text input's first
// column is screen column 14 on row 9; the buttons are on row 19.
constexpr int titleRow = 7;
constexpr TPoint insertButton{22, 19};

class EditorTest : public PsctlAppTest {
protected:
    static bool editorOpen(TMemoryBackend& m) { return m.line(titleRow).find("Scrollable PS editing") != std::string::npos; }
    static std::size_t groupsQueued()
    {
        std::size_t n = 0;
        for (const QueuedRequest& q : QueueRecorder::queued)
            n += q.request == &psGroupsRequest;
        return n;
    }
};

TEST_F(EditorTest, EnterOnAFocusedSlotOpensItsEditorAndIsUsedUp)
{
    start(scheduleText({"0 0~AB"}));
    std::string text;
    bool opened = false, closed = false;
    std::size_t groupsBefore = 0;
    run({[](TMemoryBackend& m) { m.pushKey(kbTab); },  // from the groups input to slot 0
         [&](TMemoryBackend& m) {
             groupsBefore = groupsQueued();
             m.pushKey(kbEnter);
         },
         [&](TMemoryBackend& m) {
             opened = editorOpen(m);
             text = m.text(14, 9, 4);
             m.pushKey(kbEsc);
         },
         [&](TMemoryBackend& m) { closed = !editorOpen(m); }});
    EXPECT_TRUE(opened);
    EXPECT_EQ(text, "AB  ");
    EXPECT_TRUE(closed);
    EXPECT_EQ(groupsQueued(), groupsBefore) << "the Enter went on to the window and sent the groups count";
}

TEST_F(EditorTest, AClickOpensTheEditorOfThatLineSelectedOrNot)
{
    start(scheduleText({"0 0~AB", "0 0~", "0 0~", "115200 122400~THREE"}));
    std::vector<std::string> texts;
    auto look = [&](TMemoryBackend& m) {
        texts.push_back(editorOpen(m) ? m.text(14, 9, 5) : "(closed)");
        m.pushKey(kbEsc);
    };
    run({[](TMemoryBackend& m) { m.click(slotAt(3)); }, look,
         [](TMemoryBackend& m) { m.click(slotAt(3)); }, look,  // already selected: opens again
         [](TMemoryBackend& m) { m.click(slotAt(0)); }, look});
    EXPECT_EQ(texts, (std::vector<std::string>{"THREE", "THREE", "AB   "}));
    EXPECT_EQ(window->current, reinterpret_cast<TView*>(window->slots[0]));
}

TEST_F(EditorTest, ShowsTheSlotTheTimesAndTheRuler)
{
    start(scheduleText({"115200 122400~GOOD MORNING"}));
    std::string screen, startRow, endRow;
    run({[](TMemoryBackend& m) { m.click(slotAt(0)); },
         [&](TMemoryBackend& m) {
             screen = m.dump();
             startRow = m.line(12);
             endRow = m.line(16);
             // The ruler over the text: blocks of 8 in two colours from column 14.
             for (int x = 14; x < 14 + 42; ++x) {
                 EXPECT_EQ(m.ch(x, 8), 0xB0) << x;
                 EXPECT_EQ(m.attr(x, 8), (x - 14) % 16 < 8 ? PsRuler::evenAttr : PsRuler::oddAttr) << x;
             }
             m.pushKey(kbEsc);
         }});
    for (const char* s : {"PS text", "GOOD MORNING", "Transmit from", "Transmit until", "hour", "minute", "Sun", "Sat",
                          "Store", "Insert", "Cancel"})
        EXPECT_NE(screen.find(s), std::string::npos) << s << "\n" << screen;
    // The hour inputs (screen rows 12 and 16) read 8 and 10, the minutes 0.
    EXPECT_EQ(startRow.substr(20, 27), " hour  8        minute  0  ") << startRow;
    EXPECT_EQ(endRow.substr(20, 27), " hour  10       minute  0  ") << endRow;
}

TEST_F(EditorTest, StoreWritesTheSlotAndItsListGoesAtTheNextTick)
{
    start();
    std::string shown;
    run({[](TMemoryBackend& m) {
             QueueRecorder::queued.clear();
             m.click(slotAt(0));
         },
         [](TMemoryBackend& m) {
             m.pushText("GOOD MORNING");
             for (int i = 0; i < 4; ++i)
                 m.pushKey(kbTab);  // Store, Insert, Cancel, then the start hour
             m.pushText("8");
             m.pushKey(kbTab);
             m.pushKey(kbTab);
             m.pushKey(kbRight);  // Monday
             m.pushKey(kbTab);
             m.pushText("10");
             m.pushKey(kbTab);
             m.pushKey(kbTab);
             m.pushKey(kbRight);
             m.pushKey(kbEnter);  // Store
         },
         [&](TMemoryBackend& m) {
             EXPECT_FALSE(editorOpen(m));
             shown = m.text(8, 4, 40);
             EXPECT_TRUE(QueueRecorder::lists().empty()) << "nothing goes out before the tick";
             ++FakeWallClock::now;
         },
         [](TMemoryBackend&) {}});
    EXPECT_EQ(shown, "Mon 08:00 to Mon 10:00 \xB3 GOOD MORNING   ");
    EXPECT_EQ(window->slots[0]->from, 115200);
    EXPECT_EQ(window->slots[0]->until, 122400);
    EXPECT_EQ(QueueRecorder::take(), listPayload({"GOOD MORNING"}));
}

TEST_F(EditorTest, StoreIsRefusedWhileANumberDoesNotParse)
{
    start(scheduleText({"0 0~AB"}));
    bool openAfterStore = false;
    run({[](TMemoryBackend& m) {
             QueueRecorder::queued.clear();
             m.click(slotAt(0));
         },
         [](TMemoryBackend& m) {
             m.pushText("NEW");
             for (int i = 0; i < 4; ++i)
                 m.pushKey(kbTab);
             m.pushKey(kbBack);   // the start hour is empty: not a number
             m.pushKey(kbEnter);  // Store
         },
         [&](TMemoryBackend& m) {
             openAfterStore = editorOpen(m);
             ++FakeWallClock::now;
         },
         [](TMemoryBackend& m) { m.pushKey(kbEsc); },
         [](TMemoryBackend&) { ++FakeWallClock::now; },
         [](TMemoryBackend&) {}});
    EXPECT_TRUE(openAfterStore);
    EXPECT_STREQ(window->slots[0]->text, "AB");
    EXPECT_EQ(slotLine(0).substr(0, 28), "Sun 00:00 to Sun 00:00 \xB3 AB ");
    EXPECT_TRUE(QueueRecorder::lists().empty()) << "the refused Store resumed the schedule";
}

TEST_F(EditorTest, InsertSendsAtOnceHoldsTheScheduleAndCancelResumesIt)
{
    start(scheduleText({"0 0~AB"}));
    std::vector<Bytes> atInsert, whileOpen;
    std::string indicator;
    run({[](TMemoryBackend& m) {
             QueueRecorder::queued.clear();
             m.click(slotAt(0));
         },
         [](TMemoryBackend& m) {
             m.pushText("HELLO");
             m.click(insertButton);
         },
         [&](TMemoryBackend& m) {
             EXPECT_TRUE(editorOpen(m)) << "Insert leaves the dialog open";
             atInsert = QueueRecorder::lists();
             QueueRecorder::queued.clear();
             indicator = m.text(53, 0, 1);
             ++FakeWallClock::now;
         },
         [](TMemoryBackend&) { ++FakeWallClock::now; },
         [&](TMemoryBackend& m) {
             whileOpen = QueueRecorder::lists();
             m.pushKey(kbEsc);
         },
         [](TMemoryBackend&) { ++FakeWallClock::now; },
         [](TMemoryBackend&) {}});
    ASSERT_EQ(atInsert.size(), 1u);
    EXPECT_EQ(hex(atInsert[0]), "00 07 00 06 48 45 4C 4C 4F 00");
    EXPECT_EQ(QueueRecorder::queued.front().request, &scheduleRequest);
    EXPECT_EQ(indicator, "\x0F");
    EXPECT_TRUE(whileOpen.empty()) << "the schedule replaced the inserted text while the dialog was open";
    EXPECT_EQ(QueueRecorder::take(), listPayload({"AB"})) << "after Cancel the next tick sends the schedule";
    EXPECT_STREQ(window->slots[0]->text, "AB");
}

TEST_F(EditorTest, TheScheduleKeepsRunningWhileTheEditorIsOpen)
{
    // CDE leaves the air at Monday 10:00 while the editor of another slot is open.
    FakeWallClock::now = localTime(2024, 4, 1, 9, 59, 59);
    start(scheduleText({"0 0~AB", "115200 122400~CDE"}));
    std::vector<Bytes> whileOpen;
    run({[](TMemoryBackend& m) {
             QueueRecorder::queued.clear();
             m.click(slotAt(0));
         },
         [](TMemoryBackend&) { ++FakeWallClock::now; },
         [&](TMemoryBackend& m) {
             EXPECT_TRUE(editorOpen(m));
             whileOpen = QueueRecorder::lists();
             m.pushKey(kbEsc);
         }});
    EXPECT_EQ(whileOpen, (std::vector<Bytes>{listPayload({"AB"})}));
}

TEST_F(EditorTest, CancelWithoutInsertChangesNothing)
{
    start(scheduleText({"0 0~AB"}));
    run({[](TMemoryBackend& m) {
             QueueRecorder::queued.clear();
             m.click(slotAt(0));
         },
         [](TMemoryBackend& m) {
             m.pushText("XYZ");
             m.pushKey(kbEsc);
         },
         [](TMemoryBackend&) { ++FakeWallClock::now; },
         [](TMemoryBackend&) {}});
    EXPECT_STREQ(window->slots[0]->text, "AB");
    EXPECT_TRUE(QueueRecorder::lists().empty());
}

}  // namespace

// The schedule in the Abused PS window: which list goes out at which tick,
// what the coder's reports show, the groups count, the schedule across the
// changes of daylight-saving time, and the file written at the end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "link/replyitems.h"
#include "psctl/psrequests.h"
#include "tests/psctl/psctlapp.h"
#include "tv/tsignals.h"
#include "views/numericinputline.h"

namespace {

using namespace psctltest;

constexpr std::time_t minute = 60;

class ScheduleTest : public PsctlAppTest {};

TEST_F(ScheduleTest, FirstTickSendsTheDueTextsInSlotOrder)
{
    // AB all week; CDE on Mondays 08:00 to 10:00 (due at 09:00); X on Tuesdays.
    start(scheduleText({"0 0~AB", "0 0~", "172800 180000~X", "0 0~", "0 0~", "115200 122400~CDE"}));
    tick(monday0900);
    EXPECT_EQ(hex(QueueRecorder::take()), "00 07 00 07 41 42 00 43 44 45 00");
    EXPECT_EQ(slotLine(5).substr(0, 40), "Mon 08:00 to Mon 10:00 \xB3 CDE            ");
}

TEST_F(ScheduleTest, NothingDueSendsTheEmptyList)
{
    start(scheduleText({"172800 180000~X"}));
    tick(monday0900);
    EXPECT_EQ(hex(QueueRecorder::take()), "00 07 00 00");
}

TEST_F(ScheduleTest, ATextLeavesAtTheFirstTickAtOrAfterItsEnd)
{
    start(scheduleText({"0 0~AB", "115200 122400~CDE"}));
    const std::time_t ten = localTime(2024, 4, 1, 10, 0);
    tick(ten - 2);
    EXPECT_EQ(QueueRecorder::take(), listPayload({"AB", "CDE"}));
    tick(ten - 1);
    EXPECT_TRUE(QueueRecorder::lists().empty()) << "a tick that changes nothing sends nothing";
    tick(ten + 5);  // the ticks skipped Monday 10:00:00 itself
    EXPECT_EQ(QueueRecorder::take(), listPayload({"AB"}));
    for (std::time_t t = ten + 6; t < ten + 200; ++t)
        tick(t);
    EXPECT_TRUE(QueueRecorder::lists().empty());
}

TEST_F(ScheduleTest, AFreeSlotIsNeverSentWhateverItsTimes)
{
    start(scheduleText({"0 0~", "115200 122400~", "0 0~Z"}));
    tick(monday0900);
    EXPECT_EQ(QueueRecorder::take(), listPayload({"Z"}));
    EXPECT_EQ(slotLine(1).substr(0, 26), "Mon 08:00 to Mon 10:00 \xB3  ");
}

TEST_F(ScheduleTest, HoldAndResume)
{
    start(scheduleText({"0 0~AB"}));
    tick(monday0900);
    QueueRecorder::take();
    message(window, evCommand, cmScheduleHold, nullptr);
    tick(monday0900 + 1);
    EXPECT_TRUE(QueueRecorder::lists().empty());
    message(window, evCommand, cmScheduleResume, nullptr);
    tick(monday0900 + 2);
    EXPECT_EQ(QueueRecorder::take(), listPayload({"AB"})) << "a resume sends at the next tick whatever changed";
}

// Spring, Sunday 2024-03-31: the clock and the schedule go from 01:59:59 to
// 03:00:00. A window inside the skipped hour does not come; one that ends in
// it ends at 03:00.
TEST_F(ScheduleTest, SpringChangeSkipsTheHourTheClockSkips)
{
    start(scheduleText({"8100 9900~SKIPPED", "5400 9000~EARLY"}));  // 02:15-02:45, 01:30-02:30
    std::vector<std::pair<std::time_t, Bytes>> sent;
    for (std::time_t t = localTime(2024, 3, 31, 1, 0); t <= localTime(2024, 3, 31, 4, 0); t += minute) {
        tick(t);
        for (const Bytes& b : QueueRecorder::lists())
            sent.emplace_back(t, b);
        QueueRecorder::queued.clear();
    }
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].second, listPayload({}));
    EXPECT_EQ(sent[1].first, localTime(2024, 3, 31, 1, 30));
    EXPECT_EQ(sent[1].second, listPayload({"EARLY"}));
    EXPECT_EQ(sent[2].first, localTime(2024, 3, 31, 3, 0));
    EXPECT_EQ(sent[2].second, listPayload({}));
}

// Autumn, Sunday 2024-10-27: the clock goes from 02:59:59 CEST back to
// 02:00:00 CET, and so does the schedule: a window that ends in that hour
// comes on the air a second time.
TEST_F(ScheduleTest, AutumnChangeRepeatsTheHourTheClockRepeats)
{
    start(scheduleText({"7200 9000~LATE"}));  // Sunday 02:00-02:30
    std::vector<std::pair<std::time_t, Bytes>> sent;
    const std::time_t first0200 = 1729987200;  // 00:00 UTC, 02:00 CEST
    for (std::time_t t = first0200 - 3600; t <= first0200 + 3 * 3600; t += minute) {
        tick(t);
        for (const Bytes& b : QueueRecorder::lists())
            sent.emplace_back(t, b);
        QueueRecorder::queued.clear();
    }
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].second, listPayload({}));
    const std::time_t expected[] = {first0200, first0200 + 1800, first0200 + 3600, first0200 + 5400};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[static_cast<std::size_t>(i + 1)].first, expected[i]) << i;
        EXPECT_EQ(sent[static_cast<std::size_t>(i + 1)].second, i % 2 == 0 ? listPayload({"LATE"}) : listPayload({}))
            << i;
    }
}

TEST_F(ScheduleTest, ShowsThePsOnAirAndTheGroupsCount)
{
    start();
    EXPECT_EQ(line(3).substr(8, 16), "Current:********");
    char ps[9] = "ROCK FM ";
    CommNotice onAir{item::psOnAir, ps};
    message(app.get(), evBroadcast, cmCommReply, &onAir);
    GroupsPerPsReply groups{0, 40};
    CommNotice ext{subcode::psNames, &groups};
    message(app.get(), evBroadcast, cmCommExtReply, &ext);
    EXPECT_EQ(line(3).substr(8, 16), "Current:ROCK FM ");
    EXPECT_EQ(window->groupsInput->value, 40);
    EXPECT_EQ(line(3).substr(63, 6), "40    ");
    // A list of names (count above 0) is for other windows.
    PsctlPsNameList names{};
    names.count = 1;
    CommNotice list{subcode::psNames, &names};
    message(app.get(), evBroadcast, cmCommExtReply, &list);
    EXPECT_EQ(window->groupsInput->value, 40);
    EXPECT_TRUE(QueueRecorder::queued.empty()) << "the coder's reports send nothing";
}

TEST_F(ScheduleTest, TypingAGroupsCountAndLeavingTheLineSendsIt)
{
    start();
    run({[](TMemoryBackend& m) {
        m.pushKey(kbBack);  // the focused groups line shows 0, all selected
        m.pushText("4");
        m.pushKey(kbTab);
    }});
    std::vector<Bytes> groups;
    for (const QueuedRequest& q : QueueRecorder::queued)
        if (q.request == &psGroupsRequest)
            groups.push_back(q.payload);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(hex(groups[0]), "00 00 00 0B 00 00 00 04");
}

TEST_F(ScheduleTest, QuitWritesTheFileEvenWhenNothingWasEdited)
{
    start("0 0~AB\r\n115200 122400~GOOD MORNING\n");
    run({});
    EXPECT_EQ(readFile(scheduleFileName), scheduleText({"0 0~AB", "115200 122400~GOOD MORNING"}));
    app.reset();
    EXPECT_EQ(AbusedPsWindow::unsavedReason(), "");
}

TEST_F(ScheduleTest, TerminationSignalWritesTheFile)
{
    start("0 0~AB\r\n");
    run({[](TMemoryBackend&) { TSignals::raise(SIGTERM); }});
    TSignals::clear();
    EXPECT_EQ(readFile(scheduleFileName), scheduleText({"0 0~AB"}));
}

// A file-size limit (a full disk alike): every save fails, with EFBIG.
TEST_F(ScheduleTest, AFailedSaveAtQuitSaysSoAndKeepsTheProgramRunning)
{
    const std::string old = scheduleText({"0 0~OLD"});
    start(old);
    std::string box;
    bool stillRunning = false;
    {
        FileSizeLimit limit(16);
        run({[](TMemoryBackend& m) { m.pushKey(kbAltX); },
             [&](TMemoryBackend& m) {
                 box = m.dump();
                 m.pushKey(kbEnter);  // Cancel, the default
             },
             [&](TMemoryBackend& m) {
                 stillRunning = m.dump().find("Schedule not saved") == std::string::npos;
                 m.pushKey(kbAltX);
             },
             [](TMemoryBackend& m) { m.pushKey(kbAltQ); }});  // Quit anyway
        app.reset();
    }
    EXPECT_NE(box.find("Schedule not saved"), std::string::npos) << box;
    EXPECT_NE(box.find("abusedps.txt"), std::string::npos) << box;
    EXPECT_NE(box.find("File too large"), std::string::npos) << box;
    EXPECT_TRUE(stillRunning);
    EXPECT_NE(AbusedPsWindow::unsavedReason().find("File too large"), std::string::npos)
        << "the last try at the end failed too, for the program to report";
    EXPECT_EQ(readFile(scheduleFileName), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(ScheduleTest, AFailedSaveUnderATerminationSignalAsksNothing)
{
    start();
    {
        FileSizeLimit limit(16);
        run({[](TMemoryBackend&) { TSignals::raise(SIGTERM); }});
        TSignals::clear();
        EXPECT_FALSE(be->dump().find("Schedule not saved") != std::string::npos);
        app.reset();
    }
    EXPECT_NE(AbusedPsWindow::unsavedReason().find("File too large"), std::string::npos);
}

// Lines the schedule could not use: said at start; kept in the file while
// the schedule stays as read, and in abusedps.txt.bak once it is saved.
TEST_F(ScheduleTest, AFileReadInPartIsSaidAtStartAndKeptWhileNothingChanges)
{
    const std::string old = "0 0~AB\r\nxyz\r\n";
    start(old);
    std::string box;
    run({[&](TMemoryBackend& m) {
        box = m.dump();
        m.pushKey(kbEnter);
    }});
    EXPECT_NE(box.find("line 2 could not be used"), std::string::npos) << box;
    app.reset();
    EXPECT_EQ(readFile(scheduleFileName), old);
    EXPECT_EQ(AbusedPsWindow::unsavedReason(), "");

    start(old);
    run({[&](TMemoryBackend& m) {
        std::strcpy(window->slots[0]->text, "CD");
        m.pushKey(kbEnter);
    }});
    app.reset();
    EXPECT_EQ(readFile(scheduleFileName), scheduleText({"0 0~CD"}));
    EXPECT_EQ(readFile(std::string(scheduleFileName) + ".bak"), old);
    EXPECT_NE(file.backupNote().find("kept as abusedps.txt.bak"), std::string::npos) << file.backupNote();
}

// A file that could not be read is replaced only when the operator says so:
// Replace at the quit's question; under a termination signal nobody can.
TEST_F(ScheduleTest, AnUnreadFileIsReplacedOnlyWhenTheOperatorSaysSo)
{
    ASSERT_EQ(mkfifo(scheduleFileName, 0644), 0);
    start();
    run({[](TMemoryBackend& m) { m.pushKey(kbEnter); },  // the box at start
         [&](TMemoryBackend&) { TSignals::raise(SIGTERM); }});
    TSignals::clear();
    app.reset();
    EXPECT_EQ(AbusedPsWindow::unsavedReason(), "") << "an unchanged schedule has nothing to save";

    start();
    run({[](TMemoryBackend& m) { m.pushKey(kbEnter); },
         [&](TMemoryBackend&) {
             std::strcpy(window->slots[0]->text, "NEW");
             TSignals::raise(SIGTERM);
         }});
    TSignals::clear();
    EXPECT_EQ(be->dump().find("Replace the schedule file?"), std::string::npos) << "nobody to ask";
    app.reset();
    EXPECT_EQ(AbusedPsWindow::unsavedReason(), "abusedps.txt is a FIFO, not a regular file; it was left as it was");
    struct stat st{};
    ASSERT_EQ(lstat(scheduleFileName, &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    start();
    bool stayed = false;
    run({[](TMemoryBackend& m) { m.pushKey(kbEnter); },
         [&](TMemoryBackend& m) {
             std::strcpy(window->slots[0]->text, "NEW");
             m.pushKey(kbAltX);
         },
         [](TMemoryBackend& m) { m.pushKey(kbEnter); },  // Cancel, the default: stay
         [&](TMemoryBackend& m) {
             stayed = m.dump().find("Abused PS") != std::string::npos;
             m.pushKey(kbAltX);
         },
         [](TMemoryBackend& m) { m.pushKey(kbAltR); }});  // Replace
    app.reset();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(AbusedPsWindow::unsavedReason(), "");
    EXPECT_EQ(readFile(scheduleFileName), scheduleText({"0 0~NEW"}));
}

// Whenever the coder may have restarted, the list it should have goes
// again: after an error on the line and after a new DSP reboot count, not
// after the first status record or one with the same count; during a hold
// the inserted text; before the first tick nothing (that tick sends).
TEST_F(ScheduleTest, TheDueListGoesAgainWheneverTheCoderMayHaveRestarted)
{
    start(scheduleText({"0 0~AB"}));
    auto status = [&](std::uint32_t reboots) {
        CoderStatusReply s{};
        s.value = reboots;
        CommNotice n{subcode::coderStatus, &s};
        message(app.get(), evBroadcast, cmCommExtReply, &n);
    };
    auto error = [&] { message(app.get(), evBroadcast, cmCommError, const_cast<char*>("No response")); };

    error();
    EXPECT_TRUE(QueueRecorder::lists().empty()) << "before the first tick";
    tick(monday0900);
    EXPECT_EQ(QueueRecorder::take(), listPayload({"AB"}));

    struct Sign {
        const char* name;
        std::function<void()> give;
        bool again;
    };
    const Sign signs[] = {
        {"an error on the line", error, true},
        {"the first status record", [&] { status(3); }, false},
        {"the same reboot count", [&] { status(3); }, false},
        {"a new reboot count", [&] { status(4); }, true},
        {"a cycle that starts", [&] { CommNotice n{1, nullptr}; message(app.get(), evBroadcast, cmCommState, &n); }, false},
    };
    for (const Sign& s : signs) {
        s.give();
        if (s.again) {
            EXPECT_EQ(hex(QueueRecorder::take()), hex(listPayload({"AB"}))) << s.name;
            EXPECT_EQ(line(0).substr(53, 1), "\x0F") << s.name << ": the star, until the coder takes it";
        } else {
            EXPECT_TRUE(QueueRecorder::lists().empty()) << s.name;
        }
    }

    message(window, evCommand, cmScheduleHold, nullptr);
    error();
    ASSERT_EQ(QueueRecorder::queued.size(), 1u);
    EXPECT_EQ(QueueRecorder::queued[0].request, &insertRequest) << "on hold, the inserted text goes again";
}

}  // namespace

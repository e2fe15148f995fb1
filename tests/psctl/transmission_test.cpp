// The schedule's frames on the line, through a communication task of the
// test's own and a scripted coder: the list and groups frames byte for
// byte, the Abused PS window's first tick reaching the coder, a list rebuilt
// while its frame is on the wire, a list the coder does not acknowledge,
// and the list going again, once, to a coder that may have restarted.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "psctl/abusedpswindow.h"
#include "psctl/commands.h"
#include "psctl/psrequests.h"
#include "psctl/psscheduleentry.h"
#include "psctl/schedulefile.h"
#include "psctl/timetick.h"
#include "tv/tdesktop.h"
#include "tests/link/coderside.h"
#include "tests/link/testline.h"
#include "tests/psctl/psctlfixture.h"
#include "tv/backends/memorybackend.h"
#include "tv/tprogram.h"
#include "views/applicationlink.h"

namespace {

using coderside::Bytes;

// The application the requests report to: counts psctl's list broadcasts.
class RecordingApp : public TApplication {
public:
    RecordingApp() : TProgInit(&TProgram::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop) {}
    void handleEvent(TEvent& event) override
    {
        if (event.what == evBroadcast && event.message.command == cmPsListSent)
            ++listsSent;
        if (event.what == evBroadcast && event.message.command == cmPsListQueued)
            ++listsQueued;
        TApplication::handleEvent(event);
    }
    int listsSent = 0;
    int listsQueued = 0;
};

CommTask* testTask = nullptr;
void queueOnTestTask(TxRequest* r)
{
    testTask->queueRequest(r);
}

void unlink(TxRequest& r)
{
    r.queued = 0;
    r.next = nullptr;
}

class TransmissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testline::attach();
        TMemoryBackend::nextSize = {80, 25};
        app = std::make_unique<RecordingApp>();
        commBroadcast = broadcastToApplication;   // as psctl connects them
        port = std::make_unique<SerialPort>(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
        task = std::make_unique<CommTask>(*port);
        task->profile = CommTask::Profile::psctl;
        testTask = task.get();
        queueBefore = queuePsRequest;
        queuePsRequest = queueOnTestTask;
    }
    void TearDown() override
    {
        testline::onSend(nullptr);
        testline::autoAdvance(true);
        task.reset();
        testline::autoAdvance(false);
        port.reset();
        commBroadcast = nullptr;
        app.reset();
        queuePsRequest = queueBefore;
        // A stopped task leaves its queue as it was: the instances are
        // free again for the next test.
        for (TxRequest* r : std::initializer_list<TxRequest*>{&scheduleRequest, &insertRequest, &psGroupsRequest})
            unlink(*r);
    }
    // The command frames the coder received (every frame but the polls).
    std::vector<Bytes> commands() const
    {
        std::vector<Bytes> out;
        for (const Bytes& f : coder.frames)
            if (!coderside::isPoll(f))
                out.push_back(f);
        return out;
    }
    // Until the coder has received n command frames.
    [[nodiscard]] ::testing::AssertionResult runUntilCommands(std::size_t n)
    {
        if (coderside::runUntil(*task, coder, [&] { return commands().size() >= n; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "only " << commands().size() << " of " << n << " commands came";
    }
    // Until the coder has received n more frames of any kind.
    [[nodiscard]] ::testing::AssertionResult runPolls(std::size_t n)
    {
        const std::size_t target = coder.frames.size() + n;
        if (coderside::runUntil(*task, coder, [&] { return coder.frames.size() >= target; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the line stopped short of " << n << " more frames";
    }

    std::unique_ptr<RecordingApp> app;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<CommTask> task;
    coderside::ScriptedCoder coder;
    void (*queueBefore)(TxRequest*) = nullptr;
};

void setList(PsTextListRequest& r, const std::vector<std::string>& texts)
{
    std::uint16_t n = 0;
    for (const std::string& t : texts) {
        std::memcpy(r.texts + n, t.c_str(), t.size() + 1);
        n = static_cast<std::uint16_t>(n + t.size() + 1);
    }
    r.length = n;
}

TEST_F(TransmissionTest, FramesByteForByte)
{
    PsTextListRequest list(2048), empty(2048), cut(44);
    setList(list, {"AB", "CDE"});
    cut.length = 200;  // beyond its capacity: only what it holds goes out
    PsGroupsRequest groups;
    groups.count = 4;
    for (TxRequest* r : std::initializer_list<TxRequest*>{&list, &empty, &groups, &cut})
        task->queueRequest(r);
    ASSERT_TRUE(runUntilCommands(4));
    const std::vector<Bytes> sent = commands();
    EXPECT_EQ(sent[0], coderside::commandFrame({0x00, 0x07, 0x00, 0x07, 0x41, 0x42, 0x00, 0x43, 0x44, 0x45, 0x00}));
    EXPECT_EQ(sent[1], coderside::commandFrame({0x00, 0x07, 0x00, 0x00}));
    EXPECT_EQ(sent[2], coderside::commandFrame({0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x04}));
    Bytes cutPayload{0x00, 0x07, 0x00, 44};
    cutPayload.resize(4 + 44, 0);
    EXPECT_EQ(sent[3], coderside::commandFrame(cutPayload));
    ASSERT_TRUE(runPolls(1));  // the last acknowledgement is read
    EXPECT_EQ(app->listsSent, 3) << "one cmPsListSent per acknowledged list, none for the groups";
}

TEST_F(TransmissionTest, TheWindowsFirstTickReachesTheCoderAndQuietTicksSendNothing)
{
    psctltest::ScratchDir dir;
    psctltest::ScopedTimeZone zone("Europe/Berlin");
    ScheduleFile file;
    AbusedPsWindow window(file);
    std::strcpy(window.slots[0]->text, "AB");                  // all week
    std::strcpy(window.slots[5]->text, "CDE");
    window.slots[5]->from = 115200;                           // Monday 08:00
    window.slots[5]->until = 122400;                          // Monday 10:00
    const std::time_t monday0900 = 1711954800;

    TEvent tick;
    tick.what = evBroadcast;
    tick.message.command = cmTimeTick;
    tick.message.infoPtr = timeTickInfo(monday0900);
    window.handleEvent(tick);
    ASSERT_TRUE(runUntilCommands(1));
    for (std::time_t t = monday0900 + 1; t < monday0900 + 30; ++t) {
        tick.message.infoPtr = timeTickInfo(t);
        window.handleEvent(tick);
        ASSERT_TRUE(runPolls(1));
    }
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0], coderside::commandFrame({0x00, 0x07, 0x00, 0x07, 0x41, 0x42, 0x00, 0x43, 0x44, 0x45, 0x00}));
    EXPECT_EQ(app->listsQueued, 1);
    EXPECT_EQ(app->listsSent, 1);
}

TEST_F(TransmissionTest, AListRebuiltWhileItsFrameIsOnTheWireGoesInAFrameOfItsOwn)
{
    PsTextListRequest list(2048);
    setList(list, {"FIRST LIST", "SECOND TEXT"});
    const Bytes oldPayload = list.payload();
    int sentOfList = 0;
    bool inList = false;
    // A tick half-way through the frame: new texts, a new length, queued again.
    testline::onSend([&](std::uint8_t) {
        if (inList && ++sentOfList == 15) {
            setList(list, {"NEW"});
            task->queueRequest(&list);
        }
    });
    task->queueRequest(&list);
    ASSERT_TRUE(coderside::runUntil(*task, coder, [&] { return coder.frames.size() == 1; }));
    inList = true;
    ASSERT_TRUE(runUntilCommands(2));
    EXPECT_EQ(commands()[0], coderside::commandFrame(oldPayload)) << "the frame on the wire mixed two lists";
    EXPECT_EQ(commands()[1], coderside::commandFrame({0x00, 0x07, 0x00, 0x04, 'N', 'E', 'W', 0x00}));
    ASSERT_TRUE(runPolls(1));
    EXPECT_EQ(app->listsSent, 1) << "the old list's acknowledgement is not the current list's";
}

TEST_F(TransmissionTest, AListTheCoderDoesNotAcknowledgeGoesAgainAsItIsThen)
{
    PsTextListRequest list(2048);
    setList(list, {"AB"});
    bool failed = false;
    coder.script = {coderside::endOnly, [&](const Bytes&, const framecheck::Block& check) {
                        failed = true;
                        Bytes answer(check.begin(), check.end());
                        answer[0] ^= 0x01;
                        return answer;
                    }};
    task->queueRequest(&list);
    ASSERT_TRUE(coderside::runUntil(*task, coder, [&] { return failed; }));
    EXPECT_EQ(app->listsSent, 0);
    setList(list, {"XY"});
    ASSERT_TRUE(runUntilCommands(2));
    EXPECT_EQ(commands()[0], coderside::commandFrame({0x00, 0x07, 0x00, 0x03, 'A', 'B', 0x00}));
    EXPECT_EQ(commands()[1], coderside::commandFrame({0x00, 0x07, 0x00, 0x03, 'X', 'Y', 0x00}));
    ASSERT_TRUE(runPolls(1));
    EXPECT_EQ(app->listsSent, 1) << "only the acknowledged list counts as sent";
    EXPECT_EQ(task->queueHead(), nullptr);
}

// The coder silent for a while (pulled cable, or a coder that restarts),
// then back: the list it had goes again as soon as it answers, once however
// many errors came. A new DSP reboot count does the same; the first status
// record and the same count again do not. The indicator's broadcasts follow.
TEST_F(TransmissionTest, ACoderThatMayHaveRestartedGetsTheListAgainOnce)
{
    psctltest::ScratchDir dir;
    ScheduleFile file;
    auto* window = new AbusedPsWindow(file);
    TProgram::deskTop->insert(window);  // the link's broadcasts reach it there
    // Gone before the file it saves to, however the test ends.
    const std::unique_ptr<AbusedPsWindow, void (*)(AbusedPsWindow*)> owner(window, [](AbusedPsWindow* w) {
        TProgram::deskTop->remove(w);
        delete w;
    });
    std::strcpy(window->slots[0]->text, "AB");  // all week
    const Bytes ab = coderside::commandFrame({0x00, 0x07, 0x00, 0x03, 'A', 'B', 0x00});

    TEvent tick;
    tick.what = evBroadcast;
    tick.message.command = cmTimeTick;
    tick.message.infoPtr = timeTickInfo(1711954800);
    window->handleEvent(tick);
    ASSERT_TRUE(runUntilCommands(1));
    ASSERT_TRUE(runPolls(1));
    EXPECT_EQ(app->listsSent, 1);

    coder.silent = true;
    ASSERT_TRUE(runPolls(6));  // every one of them times out
    EXPECT_EQ(commands().size(), 1u);
    EXPECT_EQ(app->listsQueued, 2) << "queued again at the first error, and only then";
    coder.silent = false;
    ASSERT_TRUE(runUntilCommands(2));
    ASSERT_TRUE(runPolls(5));
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(commands()[1], ab);
    EXPECT_EQ(app->listsSent, 2);

    auto status = [&](std::uint32_t reboots) {
        coder.script = {coderside::replies([reboots](coderside::Reply& r) {
            r.word(0).word(3).word(0).word(0).word(static_cast<std::uint16_t>(reboots >> 16))
                .word(static_cast<std::uint16_t>(reboots)).bytes({1, 0, 0, 0, 0, 0, 0, 0}).block();
        })};
        return runPolls(3);
    };
    ASSERT_TRUE(status(7));
    ASSERT_TRUE(status(7));
    EXPECT_EQ(commands().size(), 2u) << "the first count, and the same count again";
    ASSERT_TRUE(status(8));
    ASSERT_TRUE(runUntilCommands(3));
    ASSERT_TRUE(runPolls(2));
    ASSERT_EQ(commands().size(), 3u);
    EXPECT_EQ(commands()[2], ab);
    EXPECT_EQ(app->listsSent, 3);
}

}  // namespace

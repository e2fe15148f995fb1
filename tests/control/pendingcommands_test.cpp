// The executor: a speaker's answers in order, several sets in flight, OK
// only after the coder's acknowledgement, ERR once the bound has passed.
#include "control/pendingcommands.h"

#include <gtest/gtest.h>

#include "link/commtask.h"
#include "tests/control/controlfixture.h"

namespace {

using Lines = std::vector<std::string>;
using PendingCommandsTest = ControlFixture;

TEST_F(PendingCommandsTest, AGetWithNothingBeforeItIsAnsweredAtOnce)
{
    client.take("PI?", link.now());
    client.take("LINK?", link.now());
    collect();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].lines, (Lines{"PI=D3A1", "OK"}));
    EXPECT_EQ(answers[0].command, "PI?");
    EXPECT_EQ(answers[1].lines.size(), 2u);
}

TEST_F(PendingCommandsTest, OkOnlyOnceTheCoderAcknowledged)
{
    // The first acknowledgement comes back wrong: the frame goes again, and
    // the answer waits for the coder to acknowledge that one.
    link.coder().faults().requestOnce(Fault::wrongAck);
    client.take("AMP=1111", link.now());
    bool early = false;
    ASSERT_TRUE(link.run([&] {
        collect();
        if (!answers.empty() && link.coder().state().amplitude != 1111)
            early = true;
        return !answers.empty();
    }));
    EXPECT_FALSE(early);
    EXPECT_EQ(answers[0].lines, (Lines{"OK"}));
    EXPECT_EQ(link.takeCommands().size(), 2u) << "sent, refused by a wrong acknowledgement, sent again";
    EXPECT_EQ(commTask.queueHead(), nullptr);
}

TEST_F(PendingCommandsTest, NoAnswerFromTheCoderWithinTheBound)
{
    link.coder().faults().setRate(Fault::silence, 1.0);
    const std::int64_t start = link.now();
    client.take("PI=1234", link.now());
    client.take("PI?", link.now());
    EXPECT_EQ(client.deadlineNs(), start + CommandSet::answerBoundNs);
    ASSERT_TRUE(link.run([&] {
        collect();
        return !answers.empty();
    }));
    EXPECT_EQ(answers[0].lines, (Lines{"ERR no answer from the coder"}));
    EXPECT_GE(link.now(), start + CommandSet::answerBoundNs);
    EXPECT_LT(link.now(), start + CommandSet::answerBoundNs + 1'000'000'000);
    // The get behind it answers the last report at once: the set failed.
    collect();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].lines, (Lines{"PI=D3A1", "OK"}));
    // The request stays queued, as a window's, and goes once the coder answers.
    link.coder().faults().clear();
    ASSERT_TRUE(link.finish());
    EXPECT_EQ(link.coder().state().pi, 0x1234);
}

TEST_F(PendingCommandsTest, AnswersInOrderWithSeveralInFlight)
{
    const std::string lines[] = {"PI=1111", "AMP=40952", "PI?", "RT=hello", "TA=1", "bad line", "TA?", "??"};
    for (const std::string& l : lines)
        client.take(l, link.now());
    // Every good set is queued at once, before any frame went out.
    int queued = 0;
    for (TxRequest* r = commTask.queueHead(); r != nullptr; r = r->next)
        ++queued;
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(client.size(), 8u);

    ASSERT_TRUE(link.run([&] {
        collect();
        return answers.size() == 8;
    }));
    std::vector<std::string> commandsSeen;
    for (const auto& a : answers)
        commandsSeen.push_back(a.command);
    EXPECT_EQ(commandsSeen, std::vector<std::string>(std::begin(lines), std::end(lines)));
    EXPECT_EQ(answers[0].lines, (Lines{"OK"}));
    EXPECT_EQ(answers[1].lines, (Lines{"ERR Amplitude 40952: at most 4095"}));
    EXPECT_EQ(answers[2].lines, (Lines{"PI=1111", "OK"}));
    EXPECT_EQ(answers[3].lines, (Lines{"OK"}));
    EXPECT_EQ(answers[4].lines, (Lines{"OK"}));
    EXPECT_EQ(answers[5].lines, (Lines{"ERR 'bad line' is no command: KEY=VALUE, KEY? or ??"}));
    EXPECT_EQ(answers[6].lines, (Lines{"TA=1", "OK"}));
    EXPECT_TRUE(answers[7].ok());
    // The frames in the order of the commands.
    const std::vector<Bytes> frames = link.takeCommands();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], (Bytes{0, 3, 0x11, 0x11}));
    EXPECT_EQ(frames[1][1], 22);
    EXPECT_EQ(frames[2], (Bytes{0, 19}));
    EXPECT_EQ(client.deadlineNs(), -1);
}

TEST_F(PendingCommandsTest, TwoSetsOfOneKeyShareTheFrameThatCarriesTheLater)
{
    client.take("PI=1111", link.now());
    client.take("PI=2222", link.now());
    ASSERT_TRUE(link.run([&] {
        collect();
        return answers.size() == 2;
    }));
    EXPECT_TRUE(answers[0].ok());
    EXPECT_TRUE(answers[1].ok());
    const std::vector<Bytes> frames = link.takeCommands();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (Bytes{0, 3, 0x22, 0x22}));
}

}  // namespace

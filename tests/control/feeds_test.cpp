// The feeds over the program's link and the simulated coder: the
// now-playing file (inotify on a real folder) and the TA safety timeout.
#include "control/rtfeed.h"
#include "control/tatimeout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/control/controlfixture.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t second = 1'000'000'000;

class RtFeedTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        char pattern[] = "/tmp/rdsctl-rtfeed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/nowplaying.txt";
        feed.log = [this](const std::string& line) { log.push_back(line); };
        feed.problem = [this](const std::string& line) { problems.push_back(line); };
        link.takeCommands();
    }
    void TearDown() override
    {
        feed.stop();
        fs::remove_all(dir);
        ControlFixture::TearDown();
    }
    void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }
    // Runs the feed with the link for that long.
    void runFor(std::int64_t ns)
    {
        // The time is the link's, while the file events are real; the kernel queues an event as
        // the write happens, so no real waiting is needed. The extra second in the limit lets the
        // run end by reaching end, not by its limit.
        const std::int64_t end = link.now() + ns;
        link.run([&] {
            feed.service(link.now());
            texts();
            return link.now() >= end;
        }, ns + second);
    }
    // The radiotexts A sent so far, as the frames carried them.
    std::vector<std::string> texts()
    {
        // takeCommands() gives each frame once, so calling this in every pass collects without
        // doubles. The text starts at the third byte, and its trailing spaces are dropped so that
        // it compares with the file's line.
        for (const Bytes& f : link.takeCommands()) {
            if (f.size() >= 2 && (f[1] == 22 || f[1] == 24)) {
                std::string t(f.begin() + 2, f.end());
                while (!t.empty() && t.back() == ' ')
                    t.pop_back();
                sent.push_back(t);
            }
        }
        return sent;
    }
    std::string coderText() const
    {
        std::string t = const_cast<ControlLink&>(link).coder().state().textA;
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return t;
    }

    std::string dir, file;
    RtFeed feed{commands};
    std::vector<std::string> log, sent, problems;
};

TEST_F(RtFeedTest, TheFileFollowsWithinASecondAndChangesAreCoalesced)
{
    write(file, "  Bach - Air\t\nsecond line\n");
    ASSERT_EQ(feed.start({file, "", false, 0}, link.now()), "");
    runFor(second / 2);
    EXPECT_EQ(coderText(), "Bach - Air") << "the first line, trimmed, at once";

    // Bach went out near 0 s, Mozart is written at 0.5 s and Haydn at 0.6 s. At 0.7 s the
    // one-second hold still runs, and when it ends only the file's latest line is sent, so Mozart
    // never appears in sent.
    write(file, "Mozart - Rondo\n");
    runFor(second / 10);
    write(file, "Haydn - Surprise\n");
    runFor(second / 10);
    EXPECT_EQ(coderText(), "Bach - Air") << "held: within a second of the last text";
    runFor(2 * second);
    EXPECT_EQ(coderText(), "Haydn - Surprise");
    EXPECT_EQ(sent, (std::vector<std::string>{"Bach - Air", "Haydn - Surprise"}));

    // The same text again sends nothing.
    write(file, "Haydn - Surprise\n");
    runFor(2 * second);
    EXPECT_EQ(sent.size(), 2u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "rt-file: RT=Haydn - Surprise (the file changed) -> OK");
}

TEST_F(RtFeedTest, AReplacedFileAndOneThatAppearsLater)
{
    // Starting works with no file there, because the folder is watched and not the file. That is
    // also what lets the feed see a file renamed into place or made anew.
    ASSERT_EQ(feed.start({file, "", false, 0}, link.now()), "");
    runFor(second);
    EXPECT_TRUE(sent.empty()) << "no file yet: nothing";

    write(file, "Appeared\n");
    runFor(second);
    EXPECT_EQ(coderText(), "Appeared");

    // The playout's way: a new file renamed over the old one.
    write(dir + "/.np.tmp", "Replaced\n");
    fs::rename(dir + "/.np.tmp", file);
    runFor(2 * second);
    EXPECT_EQ(coderText(), "Replaced");

    // Gone, and back with a new text.
    fs::remove(file);
    runFor(2 * second);
    EXPECT_EQ(coderText(), "Replaced");
    write(file, "Back again\n");
    runFor(2 * second);
    EXPECT_EQ(coderText(), "Back again");
    // Another file in the folder is none of the feed's business.
    write(dir + "/other.txt", "Not this\n");
    runFor(2 * second);
    EXPECT_EQ(sent, (std::vector<std::string>{"Appeared", "Replaced", "Back again"}));
}

TEST_F(RtFeedTest, TheDefaultAfterTheTimeoutAndTheFeedBackWithTheNextChange)
{
    write(file, "Live\n");
    // The timeout is 30 s of the link's time: still Live after 29 s, the default after 31 s.
    ASSERT_EQ(feed.start({file, "Radio Example - the best music", true, 30 * second}, link.now()), "");
    runFor(29 * second);
    EXPECT_EQ(coderText(), "Live");
    runFor(2 * second);
    EXPECT_EQ(coderText(), "Radio Example - the best music");
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "rt-file: RT=Radio Example - the best music (the file did not change for the timeout) -> OK"),
              log.end());
    // The line is the same as before, but the coder now shows the default, so it must be sent
    // again and not be held back as a repeat.
    write(file, "Live\n");
    runFor(2 * second);
    EXPECT_EQ(coderText(), "Live") << "the same text as before the default comes back";
    // An empty first line is no text: the default at once.
    write(file, "\n");
    runFor(2 * second);
    EXPECT_EQ(coderText(), "Radio Example - the best music");
    // Live, the default, Live and the default again.
    EXPECT_EQ(sent.size(), 4u);
}

TEST_F(RtFeedTest, ARefusedTextIsLoggedAndNotSentALongOneIsCut)
{
    write(file, "First\n");
    ASSERT_EQ(feed.start({file, "", false, 0}, link.now()), "");
    runFor(2 * second);
    // Valid UTF-8, but with a character the code page lacks; the second bad line below is not
    // UTF-8 at all. Either way the refusal leaves the coder's text as it was.
    write(file, "5 \xE2\x82\xAC only\n");
    runFor(2 * second);
    EXPECT_EQ(coderText(), "First");
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "rt-file: RT=5 \xE2\x82\xAC only (the file changed) -> ERR RT: The euro sign (U+20AC) is "
                        "not in code page 437"),
              log.end());
    write(file, "\xFF\xFE broken\n");
    runFor(2 * second);
    EXPECT_EQ(coderText(), "First");
    // 70 characters, so the last 6 are lost; unlike a refusal, a cut still sends the text, and it
    // is the third problem reported.
    write(file, std::string(70, 'z') + "\n");
    runFor(2 * second);
    EXPECT_EQ(coderText(), std::string(64, 'z'));
    EXPECT_EQ(sent, (std::vector<std::string>{"First", std::string(64, 'z')}));
    // What the operator must see at once: the two refusals and the cut,
    // not the texts that went.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[2], "rt-file: the text is longer than 64 characters: cut");
}

TEST_F(RtFeedTest, AFolderThatCannotBeWatched)
{
    // The temporary folder exists, but missing inside it does not: start() returns the reason, and
    // fd() is -1 as there is nothing to wait on.
    EXPECT_EQ(feed.start({dir + "/missing/np.txt", "", false, 0}, link.now()),
              "--rt-file " + dir + "/missing/np.txt: the folder " + dir +
                  "/missing cannot be watched: No such file or directory");
    EXPECT_EQ(feed.fd(), -1);
}

class TaTimeoutTest : public ControlFixture {
protected:
    void runFor(std::int64_t ns)
    {
        const std::int64_t end = link.now() + ns;
        link.run([&] {
            ta.service(link.now());
            collect();
            return link.now() >= end;
        }, ns + second);
    }
    TaTimeout ta{commands, 60 * second};
    std::vector<std::string> told;
};

TEST_F(TaTimeoutTest, TaOnIsSwitchedOffAfterTheTimeoutWhoeverSwitchedItOn)
{
    ta.switchedOff = [this](const std::string& text) { told.push_back(text); };
    EXPECT_EQ(ta.deadlineNs(), -1);
    EXPECT_EQ(sayOne("TA=1"), "OK");
    runFor(59 * second);
    EXPECT_TRUE(link.coder().state().ta);
    EXPECT_TRUE(told.empty());
    runFor(2 * second);
    EXPECT_FALSE(link.coder().state().ta);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "TA switched off: on for 60 s, longer than the --ta-timeout");

    // Switched on by someone else (a window, another program): the same.
    link.coder().state().ta = true;
    link.coder().markChanged(Report::ta);
    runFor(30 * second);
    EXPECT_TRUE(link.coder().state().ta);
    runFor(31 * second);
    EXPECT_FALSE(link.coder().state().ta);
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(TaTimeoutTest, TaOffInTimeIsLeftAlone)
{
    ta.switchedOff = [this](const std::string& text) { told.push_back(text); };
    EXPECT_EQ(sayOne("TA=1"), "OK");
    runFor(30 * second);
    EXPECT_EQ(sayOne("TA=0"), "OK");
    // say() runs the link but not ta.service(), so the short off between the two sets must be
    // noticed without a service call. Counted from the first TA=1, the check after 40 s would be
    // at 70 s; counted from this one it is still before 60 s.
    EXPECT_EQ(sayOne("TA=1"), "OK");
    runFor(40 * second);
    EXPECT_TRUE(link.coder().state().ta) << "on again 40 s ago: the timeout starts anew";
    EXPECT_TRUE(told.empty());
    link.takeCommands();
    // 40 s and 25 s make 65 s, past the timeout counted from the second TA=1.
    runFor(25 * second);
    EXPECT_FALSE(link.coder().state().ta);
    EXPECT_EQ(told.size(), 1u);
}

}  // namespace

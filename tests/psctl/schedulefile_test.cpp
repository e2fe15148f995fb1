// "abusedps.txt": reading line by line (and what a damaged line costs),
// writing 19 CR LF lines, replacing the file so that a failed save keeps the
// old one, and the lock against a second psctl in the same directory.
#include "psctl/schedulefile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "psctl/atomicfile.h"
#include "psctl/schedulelock.h"
#include "tests/psctl/psctlfixture.h"

namespace {

using psctltest::readFile;
using psctltest::scheduleText;
using psctltest::writeFile;

struct Slot {
    int index;
    std::int32_t from, until;
    const char* text;
};

struct LoadCase {
    const char* name;
    std::string file;
    std::vector<Slot> slots;  // every other slot must be free (0 0 "")
};

std::vector<LoadCase> loadCases()
{
    const std::string long50 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += std::to_string(i) + " " + std::to_string(i) + "~L" + std::to_string(i) + "\r\n";
    std::vector<Slot> nineteen;
    for (int i = 0; i < 19; ++i)
        nineteen.push_back({i, i, i, nullptr});
    return {
        {"empty file", "", {}},
        {"one line", "0 0~AB\r\n", {{0, 0, 0, "AB"}}},
        {"a free slot", "0 0~\r\n5 6~X\r\n", {{1, 5, 6, "X"}}},
        {"two leading blanks are the text's", "100 200~  HI\r\n", {{0, 100, 200, "  HI"}}},
        {"a bad line costs only its slot", "0 0~A\r\nxyz\r\n100 200~C\r\n", {{0, 0, 0, "A"}, {2, 100, 200, "C"}}},
        {"an empty line is a free slot", "1 2~A\r\n\r\n3 4~C\r\n", {{0, 1, 2, "A"}, {2, 3, 4, "C"}}},
        {"no separator", "5 6\r\n7 8~Y\r\n", {{1, 7, 8, "Y"}}},
        {"one number only", "5~x\r\n7 8~Y\r\n", {{1, 7, 8, "Y"}}},
        {"a number beyond 64 bits", "99999999999999999999 0~X\r\n7 8~Y\r\n", {{1, 7, 8, "Y"}}},
        {"any separator, after blanks", "1 2   #T\r\n3 4~~U\r\n", {{0, 1, 2, "T"}, {1, 3, 4, "~U"}}},
        {"hex and octal numbers", "0x1C200 0x1de20~H\r\n010 020~O\r\n", {{0, 115200, 122400, "H"}, {1, 8, 16, "O"}}},
        {"negative numbers are reduced into the week", "-60 -1~N\r\n", {{0, 604740, 604799, "N"}}},
        // Mon 2024-04-01 10:00 and 11:00 CEST.
        {"absolute times", "1711958400 1711962000~ABS\r\n", {{0, 122400, 126000, "ABS"}}},
        {"a long text keeps 43 and the next line is the next slot", "1 2~" + long50 + "\r\n3 4~NEXT\r\n",
         {{0, 1, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopq"}, {1, 3, 4, "NEXT"}}},
        {"LF line ends", "1 2~A\n3 4~B\n", {{0, 1, 2, "A"}, {1, 3, 4, "B"}}},
        {"no line end at the end", "1 2~A\r\n3 4~B", {{0, 1, 2, "A"}, {1, 3, 4, "B"}}},
        {"no stray CR at a text's end", "1 2~A\r\r\n3 4~B \r\n", {{0, 1, 2, "A"}, {1, 3, 4, "B "}}},
        {"a NUL ends a text", std::string("1 2~AB\0CD\r\n", 11), {{0, 1, 2, "AB"}}},
        {"no CR at a text's end before a NUL", std::string("1 2~AB\r\0CD\r\n", 12), {{0, 1, 2, "AB"}}},
        {"no CR at a text's end after the cut", "1 2~" + std::string(42, 'x') + "\rY\r\n",
         {{0, 1, 2, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}},
        {"lines after the 19th are ignored", twenty, nineteen},
    };
}

TEST(ScheduleFile, ReadsLineByLine)
{
    psctltest::ScopedTimeZone zone("Europe/Berlin");
    for (const LoadCase& c : loadCases()) {
        const ScheduleRecords r = parseScheduleText(c.file);
        std::vector<bool> named(19, false);
        for (const Slot& s : c.slots) {
            named[static_cast<std::size_t>(s.index)] = true;
            const ScheduleRecord& got = r[static_cast<std::size_t>(s.index)];
            EXPECT_EQ(got.from, s.from) << c.name << ", slot " << s.index;
            EXPECT_EQ(got.until, s.until) << c.name << ", slot " << s.index;
            const std::string text = s.text != nullptr ? s.text : "L" + std::to_string(s.index);
            EXPECT_EQ(got.text, text) << c.name << ", slot " << s.index;
        }
        for (std::size_t i = 0; i < 19; ++i) {
            if (!named[i]) {
                EXPECT_TRUE(r[i].from == 0 && r[i].until == 0 && r[i].text.empty()) << c.name << ", slot " << i;
            }
        }
    }
}

TEST(ScheduleFile, MissingOrUnreadableFileLeavesEverySlotFree)
{
    psctltest::ScratchDir dir;
    for (const ScheduleRecord& s : readScheduleFile(scheduleFileName))
        EXPECT_TRUE(s.from == 0 && s.until == 0 && s.text.empty());
    std::filesystem::create_directory(scheduleFileName);
    for (const ScheduleRecord& s : readScheduleFile(scheduleFileName))
        EXPECT_TRUE(s.from == 0 && s.until == 0 && s.text.empty()) << "a directory of that name";
}

TEST(ScheduleFile, WritesNineteenCrLfLinesAndReadsThemBack)
{
    psctltest::ScopedTimeZone zone("Europe/Berlin");
    psctltest::ScratchDir dir;
    // 20 lines, an absolute time and a long text: written back as 19 lines
    // of week times, the text cut to 43.
    std::string in = "115200 122400~GOOD MORNING\r\n1711958400 1711962000~ABS\r\n0 0~\r\n100 200~  HI\r\n"
                     "7 8~" + std::string(50, 'x') + "\r\n";
    for (int i = 5; i < 20; ++i)
        in += "0 0~\r\n";
    writeFile(scheduleFileName, in);
    ASSERT_EQ(writeScheduleFile(scheduleFileName, readScheduleFile(scheduleFileName)), "");
    const std::string expected = scheduleText(
        {"115200 122400~GOOD MORNING", "122400 126000~ABS", "0 0~", "100 200~  HI", "7 8~" + std::string(43, 'x')});
    EXPECT_EQ(readFile(scheduleFileName), expected);

    ASSERT_EQ(writeScheduleFile(scheduleFileName, readScheduleFile(scheduleFileName)), "");
    EXPECT_EQ(readFile(scheduleFileName), expected) << "a second round trip changes nothing";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(ScheduleFile, NegativeNumbersAreWrittenAsWeekTimes)
{
    ScheduleRecords r = parseScheduleText("-60 0~N\r\n");
    EXPECT_EQ(scheduleFileText(r).substr(0, 12), "604740 0~N\r\n");
}

// A save cut off by a full disk (here: the file size limit, which holds for
// root as well): the old file stays whole and no temporary file remains.
TEST(AtomicFile, FailedWriteKeepsTheOldFile)
{
    psctltest::ScratchDir dir;
    const std::string old = scheduleText({"115200 122400~GOOD MORNING"});
    writeFile(scheduleFileName, old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const std::string error = replaceFileAtomically(scheduleFileName, std::string(200, 'n'));
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_NE(error.find("writing"), std::string::npos) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(readFile(scheduleFileName), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST(AtomicFile, FailedRenameKeepsWhatWasThere)
{
    psctltest::ScratchDir dir;
    std::filesystem::create_directory(scheduleFileName);
    writeFile(std::string(scheduleFileName) + "/keep", "x");
    const std::string error = replaceFileAtomically(scheduleFileName, "new");
    EXPECT_NE(error.find("renaming"), std::string::npos) << error;
    EXPECT_EQ(readFile(std::string(scheduleFileName) + "/keep"), "x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST(AtomicFile, KeepsThePermissionsOfTheOldFile)
{
    psctltest::ScratchDir dir;
    writeFile("f", "old");
    ASSERT_EQ(chmod("f", 0640), 0);
    ASSERT_EQ(replaceFileAtomically("f", "new"), "");
    struct stat st{};
    ASSERT_EQ(stat("f", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile("f"), "new");
}

TEST(ScheduleLock, SecondInstanceFindsTheScheduleInUse)
{
    psctltest::ScratchDir dir;
    auto first = std::make_unique<ScheduleLock>(scheduleFileName);
    EXPECT_EQ(first->state(), ScheduleLock::State::held);
    {
        ScheduleLock second(scheduleFileName);
        EXPECT_EQ(second.state(), ScheduleLock::State::inUse);
        EXPECT_EQ(second.message(),
                  std::string(scheduleFileName) + " is in use by another psctl (process " + std::to_string(getpid()) + ")");
    }
    first.reset();
    ScheduleLock third(scheduleFileName);
    EXPECT_EQ(third.state(), ScheduleLock::State::held) << "the lock goes with its holder";
}

TEST(ScheduleLock, NoLockFileNoLock)
{
    ScheduleLock lock("/nonexistent-directory/abusedps.txt");
    EXPECT_EQ(lock.state(), ScheduleLock::State::unavailable);
}

}  // namespace

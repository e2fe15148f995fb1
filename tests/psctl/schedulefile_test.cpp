// "abusedps.txt": reading line by line (what a damaged line costs, and which
// lines are not kept), writing 19 CR LF lines, keeping a file read in part
// beside the new one, replacing the file so that a failed save keeps the
// old one and a power cut neither, the leftovers of cut-short saves, and
// the lock against a second psctl in the same directory.
#include "psctl/schedulefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "psctl/atomicfile.h"
#include "psctl/scheduleformat.h"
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
    std::vector<int> unused = {};  // the lines not kept whole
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
        {"a bad line costs only its slot", "0 0~A\r\nxyz\r\n100 200~C\r\n", {{0, 0, 0, "A"}, {2, 100, 200, "C"}}, {2}},
        {"an empty line is a free slot", "1 2~A\r\n\r\n3 4~C\r\n", {{0, 1, 2, "A"}, {2, 3, 4, "C"}}},
        {"a blank line is a free slot", "1 2~A\r\n   \r\n3 4~C\r\n", {{0, 1, 2, "A"}, {2, 3, 4, "C"}}},
        {"no separator", "5 6\r\n7 8~Y\r\n", {{1, 7, 8, "Y"}}, {1}},
        {"one number only", "5~x\r\n7 8~Y\r\n", {{1, 7, 8, "Y"}}, {1}},
        {"a number beyond 64 bits", "99999999999999999999 0~X\r\n7 8~Y\r\n", {{1, 7, 8, "Y"}}, {1}},
        {"any separator, after blanks", "1 2   #T\r\n3 4~~U\r\n", {{0, 1, 2, "T"}, {1, 3, 4, "~U"}}},
        {"hex and octal numbers", "0x1C200 0x1de20~H\r\n010 020~O\r\n", {{0, 115200, 122400, "H"}, {1, 8, 16, "O"}}},
        {"negative numbers are reduced into the week", "-60 -1~N\r\n", {{0, 604740, 604799, "N"}}},
        // Mon 2024-04-01 10:00 and 11:00 CEST.
        {"absolute times", "1711958400 1711962000~ABS\r\n", {{0, 122400, 126000, "ABS"}}},
        // The first absolute time, Thu 1970-01-08 01:00 CET: not a week time
        // (whose last second is 604799).
        {"604800 is an absolute time", "604800 608400~X\r\n", {{0, 349200, 352800, "X"}}},
        {"a long text keeps 43 and the next line is the next slot", "1 2~" + long50 + "\r\n3 4~NEXT\r\n",
         {{0, 1, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopq"}, {1, 3, 4, "NEXT"}}, {1}},
        {"LF line ends", "1 2~A\n3 4~B\n", {{0, 1, 2, "A"}, {1, 3, 4, "B"}}},
        {"CR line ends", "1 2~A\r3 4~B\r5 6~C", {{0, 1, 2, "A"}, {1, 3, 4, "B"}, {2, 5, 6, "C"}}},
        {"no line end at the end", "1 2~A\r\n3 4~B", {{0, 1, 2, "A"}, {1, 3, 4, "B"}}},
        {"CRs before an LF are one line end", "1 2~A\r\r\n3 4~B \r\n", {{0, 1, 2, "A"}, {1, 3, 4, "B "}}},
        {"a NUL ends a text", std::string("1 2~AB\0CD\r\n", 11), {{0, 1, 2, "AB"}}, {1}},
        {"lines after the 19th are ignored", twenty, nineteen, {20}},
        {"blank lines after the 19th lose nothing", twenty.substr(0, twenty.rfind("19 19")) + "\r\n \r\n", nineteen},
    };
}

TEST(ScheduleFile, ReadsLineByLine)
{
    psctltest::ScopedTimeZone zone("Europe/Berlin");
    for (const LoadCase& c : loadCases()) {
        const ParsedSchedule parsed = parseScheduleText(c.file);
        const ScheduleRecords& r = parsed.records;
        EXPECT_EQ(parsed.unusedLines, c.unused) << c.name;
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

TEST(ScheduleFile, AMissingFileIsNoFault)
{
    psctltest::ScratchDir dir;
    ScheduleFile file;
    file.load();
    EXPECT_TRUE(file.missing());
    EXPECT_EQ(file.unreadable(), "");
    EXPECT_EQ(file.loadNotice(), "");
    EXPECT_EQ(file.records(), ScheduleRecords{});
    EXPECT_TRUE(file.wantsSave(file.records())) << "the schedule file is made at the end, as ever";
}

TEST(ScheduleFile, WritesNineteenCrLfLinesAndReadsThemBack)
{
    psctltest::ScopedTimeZone zone("Europe/Berlin");
    psctltest::ScratchDir dir;
    // An absolute time and LF ends: written back as week times and CR LF.
    std::string in = "115200 122400~GOOD MORNING\n1711958400 1711962000~ABS\n0 0~\n100 200~  HI\n";
    writeFile(scheduleFileName, in);
    ScheduleFile file;
    file.load();
    EXPECT_TRUE(file.unusedLines().empty());
    ASSERT_TRUE(file.wantsSave(file.records())) << "a file read whole is written at every quit";
    ASSERT_EQ(file.save(file.records()), "");
    const std::string expected =
        scheduleText({"115200 122400~GOOD MORNING", "122400 126000~ABS", "0 0~", "100 200~  HI"});
    EXPECT_EQ(readFile(scheduleFileName), expected);

    file.load();
    ASSERT_EQ(file.save(file.records()), "");
    EXPECT_EQ(readFile(scheduleFileName), expected) << "a second round trip changes nothing";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind, and no backup of a file read whole";
}

// A file with lines the schedule could not keep: nothing is written while
// the schedule stays as read; the first save keeps the file as it was.
TEST(ScheduleFile, AFileReadInPartIsKeptBesideTheFirstSave)
{
    psctltest::ScratchDir dir;
    const std::string old = "0 0~A\r\nxyz\r\n1 2~" + std::string(50, 'b') + "\r\n";
    writeFile(scheduleFileName, old);
    ScheduleFile file;
    file.load();
    EXPECT_EQ(file.unusedLines(), (std::vector<int>{2, 3}));
    EXPECT_NE(file.loadNotice().find("lines 2 and 3 could not be used"), std::string::npos) << file.loadNotice();
    EXPECT_FALSE(file.wantsSave(file.records())) << "an unchanged schedule would lose the lines";

    ScheduleRecords changed = file.records();
    changed[0].text = "NEW";
    ASSERT_TRUE(file.wantsSave(changed));
    ASSERT_EQ(file.save(changed), "");
    EXPECT_EQ(readFile(std::string(scheduleFileName) + ".bak"), old);
    EXPECT_EQ(readFile(scheduleFileName), scheduleText({"0 0~NEW", "0 0~", "1 2~" + std::string(43, 'b')}));
    EXPECT_EQ(file.backupNote(), "abusedps.txt had lines 2 and 3 that the schedule could not use; the file as it "
                                 "was is kept as abusedps.txt.bak");

    changed[0].text = "NEWER";
    writeFile(std::string(scheduleFileName) + ".bak", "the operator's");
    ASSERT_EQ(file.save(changed), "");
    EXPECT_EQ(readFile(std::string(scheduleFileName) + ".bak"), "the operator's") << "only the first save keeps one";
}

TEST(ScheduleFile, NoSaveWithoutItsBackup)
{
    psctltest::ScratchDir dir;
    writeFile(scheduleFileName, "xyz\r\n");
    ScheduleFile file;
    file.load();
    std::filesystem::create_directory(std::string(scheduleFileName) + ".bak");
    ScheduleRecords changed{};
    changed[0].text = "NEW";
    const std::string error = file.save(changed);
    EXPECT_NE(error.find("keeping the old file as abusedps.txt.bak"), std::string::npos) << error;
    EXPECT_EQ(readFile(scheduleFileName), "xyz\r\n");
}

TEST(ScheduleFile, NegativeNumbersAreWrittenAsWeekTimes)
{
    const ScheduleRecords r = parseScheduleText("-60 0~N\r\n").records;
    EXPECT_EQ(scheduleFileText(r).substr(0, 12), "604740 0~N\r\n");
}

// A save cut off by a full disk (here: the file size limit, which holds for
// root as well): the old file stays whole and no temporary file remains.
TEST(AtomicFile, FailedWriteKeepsTheOldFile)
{
    psctltest::ScratchDir dir;
    const std::string old = scheduleText({"115200 122400~GOOD MORNING"});
    writeFile(scheduleFileName, old);
    std::string error;
    {
        psctltest::FileSizeLimit limit(16);
        error = replaceFileAtomically(scheduleFileName, std::string(200, 'n'));
    }
    EXPECT_NE(error.find("writing"), std::string::npos) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(readFile(scheduleFileName), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

// The order that survives a power cut at any moment: the data on the disk
// before the new name, the new name on the disk before the save is done.
namespace callorder {
std::vector<std::string> calls;
std::string kindOf(int fd)
{
    struct stat st{};
    fstat(fd, &st);
    return S_ISDIR(st.st_mode) ? "directory" : "file of " + std::to_string(st.st_size) + " bytes";
}
ssize_t write(int fd, const void* data, std::size_t size)
{
    calls.push_back("write " + std::to_string(size));
    return ::write(fd, data, size);
}
int fsync(int fd)
{
    calls.push_back("fsync " + kindOf(fd));
    return ::fsync(fd);
}
int rename(const char* from, const char* to)
{
    calls.push_back(std::string("rename to ") + to);
    return ::rename(from, to);
}
}  // namespace callorder

TEST(AtomicFile, WritesSyncsRenamesThenSyncsTheDirectory)
{
    psctltest::ScratchDir dir;
    const AtomicFileCalls real = atomicFileCalls;
    atomicFileCalls = {callorder::write, callorder::fsync, callorder::rename};
    callorder::calls.clear();
    const std::string error = replaceFileAtomically(scheduleFileName, "0 0~\r\n");
    atomicFileCalls = real;
    ASSERT_EQ(error, "");
    EXPECT_EQ(callorder::calls, (std::vector<std::string>{"write 6", "fsync file of 6 bytes", "rename to abusedps.txt",
                                                           "fsync directory"}));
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

// Only the temporary files of our own saves go: the exact name pattern,
// a regular file of ours with no second name. (A file of another user's
// needs root to make.)
TEST(AtomicFile, RemovesOnlyOurLeftoverTemporaries)
{
    psctltest::ScratchDir dir;
    struct Name {
        const char* name;
        bool removed;
    };
    static const Name names[] = {
        {"abusedps.txt.Ab12Cd", true},  {"abusedps.txt.zzzzzz", true},   {"abusedps.txt.bak", false},
        {"abusedps.txt.lock", false},   {"abusedps.txt.Ab12C", false},   {"abusedps.txt.Ab12Cde", false},
        {"abusedps.txt.Ab-2Cd", false}, {"abusedpsXtxt.Ab12Cd", false},  {"other.txt.Ab12Cd", false},
        {"abusedps.txt", false},
    };
    for (const Name& n : names)
        writeFile(n.name, "x");
    writeFile("elsewhere", "target");
    std::filesystem::create_symlink("elsewhere", "abusedps.txt.Li1kLi");
    std::filesystem::create_hard_link("elsewhere", "abusedps.txt.Ha2dLi");
    std::filesystem::create_directory("abusedps.txt.Di3ect");
    const bool root = geteuid() == 0;
    if (root) {
        writeFile("abusedps.txt.Th3irs", "x");
        ASSERT_EQ(chown("abusedps.txt.Th3irs", 65534, 65534), 0);
    }

    EXPECT_EQ(removeLeftoverTemporaries(scheduleFileName), 2);
    for (const Name& n : names)
        EXPECT_EQ(!std::filesystem::exists(n.name), n.removed) << n.name;
    for (const char* kept : {"abusedps.txt.Li1kLi", "abusedps.txt.Ha2dLi", "abusedps.txt.Di3ect"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(kept))) << kept;
    EXPECT_EQ(readFile("elsewhere"), "target");
    if (root) {
        EXPECT_TRUE(std::filesystem::exists("abusedps.txt.Th3irs")) << "another user's file";
    }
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

// Forty psctls started at once in one directory, first a fresh one, then
// with the lock file the first round left (its holder gone): one holds the
// lock, and every other one names it. A reader that finds the lock file
// empty, or with the last run's id, would name nobody or the wrong one.
TEST(ScheduleLock, EverySecondInstanceNamesTheHolder)
{
    psctltest::ScratchDir dir;
    constexpr int starts = 40;
    for (int round = 0; round < 2; ++round) {
        int go[2], results[2], done[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(done), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < starts; ++i) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                close(results[0]);
                close(done[1]);
                char c;
                while (read(go[0], &c, 1) < 0) {
                }
                std::string line;
                {
                    ScheduleLock lock(scheduleFileName);
                    line = lock.state() == ScheduleLock::State::held ? "held " + std::to_string(getpid())
                                                                     : "other " + lock.message();
                    line += "\n";
                    if (write(results[1], line.data(), line.size()) < 0)
                        _exit(2);
                    // Held until every start has tried.
                    while (read(done[0], &c, 1) < 0) {
                    }
                }
                _exit(0);
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(results[1]);
        close(done[0]);
        close(go[1]);  // all start at once
        std::string all;
        char buf[512];
        for (ssize_t n; (n = read(results[0], buf, sizeof buf)) != 0;) {
            if (n > 0)
                all.append(buf, static_cast<std::size_t>(n));
            if (std::count(all.begin(), all.end(), '\n') == starts)
                break;
        }
        close(done[1]);  // let them go
        close(results[0]);
        for (pid_t pid : children)
            waitpid(pid, nullptr, 0);

        std::vector<std::string> held, others;
        std::size_t pos = 0;
        for (std::size_t end; (end = all.find('\n', pos)) != std::string::npos; pos = end + 1) {
            const std::string line = all.substr(pos, end - pos);
            (line.rfind("held ", 0) == 0 ? held : others).push_back(line);
        }
        ASSERT_EQ(held.size(), 1u) << "round " << round << ":\n" << all;
        const std::string holder = held[0].substr(5);
        EXPECT_EQ(others.size(), static_cast<std::size_t>(starts - 1)) << all;
        for (const std::string& o : others)
            EXPECT_EQ(o, "other abusedps.txt is in use by another psctl (process " + holder + ")") << "round " << round;
    }
}

}  // namespace

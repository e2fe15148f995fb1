// What psctl makes of whatever it finds under the names of its files, one
// table over the kinds: the schedule as a FIFO, a symbolic link, a link to
// /dev/zero, a file far too large, a file it may not read, a directory;
// the lock as a link to a file elsewhere, a dangling link, a FIFO; and a
// directory in which nothing can be made.
//
// Each case goes through the program's start (ScheduleSite: lock, the
// directory, the leftovers, the file), without waiting anywhere, and says
// why on standard error. A lock that is no lock file, or a directory where
// no save can succeed, ends psctl there. A
// schedule it cannot read starts an empty schedule with a box that says
// why; the operator changes a slot and quits, chooses to keep the file, and
// whatever was there is as it was: the same kind, the same bytes, the same
// link target, and nothing made where a link pointed.
//
// Every case runs as a user whom file permissions bind (root's overrides
// dropped), so that the unreadable file is unreadable to root as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "psctl/schedulesite.h"
#include "tests/psctl/psctlapp.h"

namespace {

using namespace psctltest;
namespace fs = std::filesystem;

const std::string old = "115200 122400~GOOD MORNING\r\n";

bool isFifo(const char* path)
{
    struct stat st{};
    return lstat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

std::string startOf(const char* path, std::size_t n)
{
    std::string s(n, '\0');
    const int fd = open(path, O_RDONLY);
    const ssize_t got = fd < 0 ? 0 : read(fd, s.data(), n);
    if (fd >= 0)
        close(fd);
    s.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return s;
}

std::string linkTarget(const char* path)
{
    std::error_code e;
    return fs::read_symlink(path, e).string();
}

struct KindCase {
    const char* name;
    std::function<bool()> make;   // in a fresh directory; false (or fs throws) when it cannot be made
    const char* said;             // on standard error: why psctl ends, or what it warns of
    bool ends;                    // psctl ends before it takes the terminal
    std::function<bool()> asWas;  // after the run: what was there is untouched
};

std::vector<KindCase> kindCases()
{
    return {
        {"the schedule a FIFO", [] { return mkfifo(scheduleFileName, 0644) == 0; },
         "abusedps.txt is a FIFO, not a regular file", false, [] { return isFifo(scheduleFileName); }},
        {"the schedule a link to a file elsewhere",
         [] {
             writeFile("elsewhere", old);
             fs::create_symlink("elsewhere", scheduleFileName);
             return true;
         },
         "abusedps.txt is a symbolic link, not a regular file", false,
         [] { return linkTarget(scheduleFileName) == "elsewhere" && readFile("elsewhere") == old; }},
        {"the schedule a link to /dev/zero", [] {
             fs::create_symlink("/dev/zero", scheduleFileName);
             return true;
         },
         "abusedps.txt is a symbolic link, not a regular file", false,
         [] { return linkTarget(scheduleFileName) == "/dev/zero"; }},
        {"the schedule 3 GiB long",
         [] {
             writeFile(scheduleFileName, old);
             return truncate(scheduleFileName, 3LL << 30) == 0;
         },
         "abusedps.txt is 3221225472 bytes long, larger than a schedule can be (at most 262144)", false,
         [] { return fs::file_size(scheduleFileName) == 3ULL << 30 && startOf(scheduleFileName, old.size()) == old; }},
        {"the schedule not readable by us",
         [] {
             writeFile(scheduleFileName, old);
             return chmod(scheduleFileName, 0) == 0;
         },
         "abusedps.txt cannot be read: Permission denied", false,
         [] {
             chmod(scheduleFileName, 0600);
             return readFile(scheduleFileName) == old;
         }},
        {"the schedule a directory", [] { return fs::create_directory(scheduleFileName); },
         "abusedps.txt is a directory, not a regular file", false, [] { return fs::is_directory(scheduleFileName); }},
        {"the lock a link to a file elsewhere",
         [] {
             writeFile("elsewhere", "someone's file\n");
             fs::create_symlink("elsewhere", "abusedps.txt.lock");
             return true;
         },
         "abusedps.txt.lock is a symbolic link, not a regular file", true,
         [] { return readFile("elsewhere") == "someone's file\n"; }},
        {"the lock a dangling link", [] {
             fs::create_symlink("nowhere", "abusedps.txt.lock");
             return true;
         },
         "abusedps.txt.lock is a symbolic link, not a regular file", true,
         [] { return !fs::exists("nowhere") && linkTarget("abusedps.txt.lock") == "nowhere"; }},
        {"the lock a FIFO", [] { return mkfifo("abusedps.txt.lock", 0644) == 0; },
         "abusedps.txt.lock is a FIFO, not a regular file", true, [] { return isFifo("abusedps.txt.lock"); }},
        // No save could ever succeed: psctl ends before an edit can be lost,
        // whether it could make its lock there or found one from before.
        {"the directory not writable",
         [] {
             writeFile(scheduleFileName, old);
             return chmod(".", 0555) == 0;
         },
         "the schedule could never be saved here: no file can be made beside abusedps.txt: Permission denied", true,
         [] {
             chmod(".", 0755);
             return readFile(scheduleFileName) == old;
         }},
        {"the directory not writable, with a lock file from before",
         [] {
             writeFile(scheduleFileName, old);
             writeFile("abusedps.txt.lock", "1\n");
             return chmod(".", 0555) == 0;
         },
         "the schedule could never be saved here: no file can be made beside abusedps.txt: Permission denied", true,
         [] {
             chmod(".", 0755);
             return readFile(scheduleFileName) == old;
         }},
    };
}

class FileKindsTest : public PsctlAppTest {};

TEST_F(FileKindsTest, NothingIsWaitedForReadWholeOrWrittenThrough)
{
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        ScratchDir caseDir;
        ASSERT_TRUE(c.make()) << std::strerror(errno);
        std::string said, box, question;
        {
            ObeyFilePermissions asAnOperator;
            ScheduleSite site;
            const std::string why = site.open();
            said = c.ends ? why : site.warning();
            if (!c.ends && why.empty()) {
                EXPECT_EQ(site.file().records(), ScheduleRecords{}) << "the schedule starts empty";
                startWith(site.file());
                run({[&](TMemoryBackend& m) {
                         box = m.dump();
                         m.pushKey(kbEnter);  // OK
                     },
                     [&](TMemoryBackend& m) {
                         std::strcpy(window->slots[0]->text, "CHANGED");
                         m.pushKey(kbAltX);
                     },
                     [&](TMemoryBackend& m) {
                         question = m.dump();
                         m.pushKey(kbAltK);  // Keep file
                     }});
                app.reset();
                EXPECT_EQ(AbusedPsWindow::unsavedReason(), std::string(c.said) + "; it was kept as it was");
            }
        }
        EXPECT_EQ(said.substr(0, std::strlen(c.said)), c.said) << said;
        if (!c.ends) {
            EXPECT_NE(said.find("The schedule starts empty"), std::string::npos) << said;
            EXPECT_NE(box.find("Schedule file"), std::string::npos) << box;
            EXPECT_NE(question.find("Replace the schedule file?"), std::string::npos) << question;
        }
        EXPECT_TRUE(c.asWas()) << "what was there has changed";
        std::error_code e;
        EXPECT_FALSE(fs::exists(std::string(scheduleFileName) + ".bak", e));
    }
}

}  // namespace

#include "psctl/schedulefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "psctl/atomicfile.h"
#include "psctl/filekind.h"

namespace {

// "line 3", "lines 3 and 21", "lines 3, 5, 21 and 977 more".
std::string describeLines(const std::vector<int>& lines)
{
    constexpr std::size_t shown = 5;
    std::string out = lines.size() == 1 ? "line " : "lines ";
    const std::size_t named = lines.size() > shown + 1 ? shown : lines.size();
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0)
            out += i + 1 == named && named == lines.size() ? " and " : ", ";
        out += std::to_string(lines[i]);
    }
    if (named < lines.size())
        out += " and " + std::to_string(lines.size() - named) + " more";
    return out;
}

}  // namespace

ScheduleFile::ScheduleFile(std::string path) : path_(std::move(path)) {}

void ScheduleFile::load()
{
    records_ = ScheduleRecords{};
    missing_ = false;
    unreadable_.clear();
    unusedLines_.clear();
    bytes_.clear();
    backupDue_ = false;

    auto refuse = [&](const std::string& why) {
        unreadable_ = path_ + " " + why;
        bytes_.clear();
    };
    // A look at the name first: what is not a regular file is not even
    // opened (a FIFO would wait for a writer, a device could act on it).
    struct stat st{};
    if (::lstat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT)
            missing_ = true;
        else
            refuse(std::string("cannot be read: ") + std::strerror(errno));
        return;
    }
    if (!S_ISREG(st.st_mode))
        return refuse(std::string("is ") + fileKindName(st.st_mode) + ", not a regular file");

    // What the name holds may have changed since the look: the open neither
    // follows a link nor waits, and the descriptor is looked at again.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            missing_ = true;
        else if (errno == ELOOP)
            refuse("is a symbolic link, not a regular file");
        else
            refuse(std::string("cannot be read: ") + std::strerror(errno));
        return;
    }
    const std::string tooLarge = "is larger than a schedule can be (at most " + std::to_string(maxSize) + " bytes)";
    if (::fstat(fd, &st) != 0) {
        refuse(std::string("cannot be read: ") + std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        refuse(std::string("is ") + fileKindName(st.st_mode) + ", not a regular file");
    } else if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        refuse("is " + std::to_string(st.st_size) + " bytes long, larger than a schedule can be (at most " +
               std::to_string(maxSize) + ")");
    } else {
        // At most one byte beyond the limit: a file that grows meanwhile is
        // still refused, not read without end.
        char buf[4096];
        for (;;) {
            const std::size_t room = maxSize + 1 - bytes_.size();
            const ssize_t n = ::read(fd, buf, std::min(sizeof buf, room));
            if (n > 0) {
                bytes_.append(buf, static_cast<std::size_t>(n));
                if (bytes_.size() > maxSize) {
                    refuse(tooLarge);
                    break;
                }
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                if (n < 0)
                    refuse(std::string("cannot be read: ") + std::strerror(errno));
                break;
            }
        }
    }
    ::close(fd);
    if (!unreadable_.empty())
        return;

    ParsedSchedule parsed = parseScheduleText(bytes_);
    records_ = parsed.records;
    unusedLines_ = std::move(parsed.unusedLines);
    backupDue_ = !unusedLines_.empty();
}

std::string ScheduleFile::loadNotice() const
{
    if (!unreadable_.empty())
        return unreadable_ +
               ".\n\nThe schedule starts empty. The file stays as it is unless you choose to replace it when you "
               "quit.";
    if (!unusedLines_.empty())
        return path_ + ": " + describeLines(unusedLines_) + " could not be used as " +
               (unusedLines_.size() == 1 ? "it stands" : "they stand") +
               " (damaged, too long, or after the 19th line).\n\nThe file stays as it is unless you change the "
               "schedule; the first save keeps it as " + path_ + ".bak.";
    return {};
}

bool ScheduleFile::wantsSave(const ScheduleRecords& records) const
{
    if (!unreadable_.empty() || !unusedLines_.empty())
        return changedFrom(records);
    return true;
}

std::string ScheduleFile::save(const ScheduleRecords& records)
{
    if (backupDue_) {
        const std::string backup = path_ + ".bak";
        const std::string error = replaceFileAtomically(backup, bytes_);
        if (!error.empty())
            return "keeping the old file as " + backup + ": " + error;
        backupDue_ = false;
        backupNote_ = path_ + " had " + describeLines(unusedLines_) +
                      " that the schedule could not use; the file as it was is kept as " + backup;
    }
    const std::string text = scheduleFileText(records);
    const std::string error = replaceFileAtomically(path_, text);
    if (!error.empty())
        return error;
    // The file is now what was saved, read whole.
    records_ = records;
    missing_ = false;
    unreadable_.clear();
    unusedLines_.clear();
    bytes_ = text;
    return {};
}

std::string ScheduleFile::checkSavable() const
{
    std::string temp;
    const int fd = makeTemporaryBeside(path_, temp);
    if (fd < 0)
        return std::string("no file can be made beside ") + path_ + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return {};
}

// StatsFile; see statsfile.h.
#include "coder/statsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Writes text to path through a temporary file beside it, then renames it
// over path. The temporary name is made by mkstemp, which creates the file
// anew (O_EXCL) and so never follows a link planted under that name; the
// rename replaces a link at path itself, never its target. Returns "" or
// what failed.
std::string writeReplacing(const std::string& path, const std::string& text, mode_t mode)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return std::string("create a file beside it: ") + std::strerror(errno);
    ::fchmod(fd, mode);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            const std::string e = std::string("write: ") + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return e;
        }
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string e = std::string("rename: ") + std::strerror(errno);
        ::unlink(temp.c_str());
        return e;
    }
    return {};
}

}  // namespace

std::uint32_t faultsFired(const CoderModel& coder)
{
    std::uint32_t n = 0;
    for (std::uint32_t f : coder.counters().faults)
        n += f;
    return n;
}

std::string coderStatsLines(const CoderModel& coder, bool silent)
{
    const CoderCounters& c = coder.counters();
    char buf[512];
    std::string t;
    std::snprintf(buf, sizeof buf,
                  "polls %u\npolls-link-state-1 %u\npolls-link-state-2 %u\nlink-state %u\n"
                  "commands %u\nbad-frames %u\nsilent %d\n",
                  c.polls, c.pollsState1, c.pollsState2, c.lastLinkState, c.commands, c.badFrames, silent ? 1 : 0);
    t += buf;
    for (std::size_t i = 0; i < faultCount; ++i) {
        std::snprintf(buf, sizeof buf, "fault-%s %u\n", faultNames[i], c.faults[i]);
        t += buf;
    }
    std::snprintf(buf, sizeof buf, "faults %u\n", faultsFired(coder));
    t += buf;
    return t;
}

std::string airNotesStatsLines(const AirNotes& n)
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "clock-set %d\nltd-clamped %d\naf-cut %zu\nta-without-tp %d\nchars-not-in-rds-table %zu\n",
                  n.clockSet ? 1 : 0, n.ltdClamped() ? 1 : 0, n.afCut, n.taWithoutTp ? 1 : 0, n.charsLacking);
    return buf;
}

StatsFile::StatsFile(std::string path) : path_(std::move(path))
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
}

std::string StatsFile::write(const std::string& text)
{
    if (!enabled())
        return {};
    const std::string e = writeReplacing(path_, text + "stats-failed " + std::to_string(failed_) + "\n", mode_);
    if (!e.empty() && failed_++ == 0)
        std::fprintf(stderr, "q47sim: --stats %s: %s\n", path_.c_str(), e.c_str());
    return e;
}

bool StatsFile::due(std::int64_t now, const StatsKey& key) const
{
    return enabled() && now >= nextAt_ && (!everWritten_ || !(key == written_));
}

void StatsFile::wrote(std::int64_t now, const StatsKey& key)
{
    written_ = key;
    everWritten_ = true;
    nextAt_ = now + pauseNs;
}

std::int64_t StatsFile::wakeAt(const StatsKey& key) const
{
    // Changed stats go out at a wake that comes anyway (while the PC
    // polls, two a cycle); only when none comes do they get one of their own.
    if (!enabled() || key == written_)
        return std::numeric_limits<std::int64_t>::max();
    return nextAt_ + graceNs;
}

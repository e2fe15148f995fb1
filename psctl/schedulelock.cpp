#include "psctl/schedulelock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "psctl/atomicfile.h"
#include "psctl/filekind.h"

namespace {

constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

long readOwner(int fd)
{
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(buf, &end, 10);
    return end != buf && pid > 0 ? pid : 0;
}

bool alive(long pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The owner's process id as the lock file holds it; 0 if none can be read.
// The owner of a lock file from an earlier run writes its id over that
// run's right after it has taken the lock, so an id of nobody alive (or
// none) is looked at again for a moment.
long ownerOf(int fd)
{
    for (int look = 0; look < 50; ++look) {
        const long pid = readOwner(fd);
        if (pid > 0 && alive(pid))
            return pid;
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return 0;
}

bool lockNow(int fd)
{
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// One write, so that a reader finds either the old id or ours; the cut
// after it only removes what a longer old id left beyond ours.
void writeOwner(int fd)
{
    const std::string record = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size()))
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(record.size())));
}

}  // namespace

ScheduleLock::ScheduleLock(const std::string& schedulePath)
{
    const std::string lockPath = schedulePath + ".lock";
    // A lock file can appear, or be taken, between one look and the next:
    // a few rounds settle it.
    for (int round = 0; round < 10; ++round) {
        if (openExisting(schedulePath, lockPath) == Step::done)
            return;
        if (createNew(schedulePath, lockPath) == Step::done)
            return;
    }
}

ScheduleLock::Step ScheduleLock::openExisting(const std::string& schedulePath, const std::string& lockPath)
{
    bool writable = true;
    int fd = ::open(lockPath.c_str(), O_RDWR | openFlags);
    if (fd < 0 && errno == EACCES) {
        // Someone else's lock file: a read-only descriptor locks as well.
        writable = false;
        fd = ::open(lockPath.c_str(), O_RDONLY | openFlags);
    }
    struct stat st{};
    if (fd < 0) {
        if (errno == ENOENT)
            return Step::again;
        const bool link = errno == ELOOP;
        if (link || (::lstat(lockPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
            state_ = State::refused;
            message_ = lockPath + " is " + (link ? "a symbolic link" : fileKindName(st.st_mode)) +
                       ", not a regular file";
        }
        return Step::done;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        state_ = State::refused;
        message_ = lockPath + " is " + fileKindName(st.st_mode) + ", not a regular file";
        ::close(fd);
        return Step::done;
    }
    if (!lockNow(fd)) {
        if (errno == EWOULDBLOCK) {
            state_ = State::inUse;
            message_ = schedulePath + " is in use by another psctl";
            if (const long pid = ownerOf(fd))
                message_ += " (process " + std::to_string(pid) + ")";
        }
        ::close(fd);
        return Step::done;
    }
    fd_ = fd;
    state_ = State::held;
    if (writable)
        writeOwner(fd);
    return Step::done;
}

ScheduleLock::Step ScheduleLock::createNew(const std::string& schedulePath, const std::string& lockPath)
{
    std::string temp;
    int fd = makeTemporaryBeside(schedulePath, temp);
    if (fd < 0)
        return Step::done;  // nothing can be made here: no lock
    // Readable by all, for the message of a second psctl of another user.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    static_cast<void>(::fchmod(fd, 0666 & ~mask));
    // A fresh file nobody else knows: the lock is ours, and the id is in
    // before the name exists.
    lockNow(fd);
    writeOwner(fd);
    if (::link(temp.c_str(), lockPath.c_str()) == 0) {
        ::unlink(temp.c_str());
        fd_ = fd;
        state_ = State::held;
        return Step::done;
    }
    const int linkError = errno;
    ::unlink(temp.c_str());
    ::close(fd);
    if (linkError == EEXIST)
        return Step::again;  // another psctl was first: look at its lock

    // A file system without hard links: the lock file is made under its
    // name, and a reader may find it empty for a moment (it reads again).
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | openFlags, 0666);
    if (fd < 0)
        return errno == EEXIST ? Step::again : Step::done;
    if (!lockNow(fd)) {
        ::close(fd);
        return Step::again;
    }
    fd_ = fd;
    state_ = State::held;
    writeOwner(fd);
    return Step::done;
}

ScheduleLock::~ScheduleLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

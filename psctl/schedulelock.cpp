#include "psctl/schedulelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The owner's process id as the lock file holds it; 0 if none can be read.
long ownerOf(int fd)
{
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(buf, &end, 10);
    return end != buf && pid > 0 ? pid : 0;
}

}  // namespace

ScheduleLock::ScheduleLock(const std::string& schedulePath)
{
    const std::string path = schedulePath + ".lock";
    bool writable = true;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // Someone else's lock file: a read-only descriptor locks as well.
        writable = false;
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd_ < 0)
        return;  // unavailable

    int r;
    do
        r = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        if (errno == EWOULDBLOCK) {
            state_ = State::inUse;
            message_ = schedulePath + " is in use by another psctl";
            if (const long pid = ownerOf(fd_))
                message_ += " (process " + std::to_string(pid) + ")";
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::held;
    if (writable) {
        // Without the number the second program's message only lacks it.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) == 0) {
            const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
            static_cast<void>(written);
        }
    }
}

ScheduleLock::~ScheduleLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

#include "pc/terminalowner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace pc {

namespace {

// The device number as /proc/<pid>/stat writes a controlling terminal
// (tty_nr: minor's low byte, major, then minor's high bits).
unsigned long long ttyNr(dev_t rdev)
{
    const unsigned long long maj = major(rdev);
    const unsigned long long min = minor(rdev);
    return (min & 0xFF) | (maj << 8) | ((min & ~0xFFull) << 12);
}

// The tty_nr field of /proc/<pid>/stat under dir (-1: unreadable, 0: none).
long long controllingTtyOf(int dir, const char* pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "%s/stat", pid);
    const int fd = ::openat(dir, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buf[512];
    ssize_t n;
    do
        n = ::read(fd, buf, sizeof buf - 1);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return -1;
    buf[n] = '\0';
    // "pid (comm) state ppid pgrp session tty_nr ...": the name may hold
    // spaces and parentheses, so count the fields from its last ')'.
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return -1;
    ++p;
    for (int field = 0; field < 4; ++field) {  // state, ppid, pgrp, session
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    char* end = nullptr;
    const long long tty = std::strtoll(p, &end, 10);
    return end == p ? -1 : tty;
}

bool sameDevice(int fd, dev_t rdev)
{
    struct stat st{};
    return ::isatty(fd) && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev;
}

}  // namespace

TerminalOwner terminalOwner(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return TerminalOwner::nobody;
    const dev_t rdev = st.st_rdev;

    // /dev/tty is always the opener's own terminal, whatever it stands for.
    if (rdev == makedev(5, 0))
        return TerminalOwner::thisProgram;
    for (int stdFd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (sameDevice(stdFd, rdev))
            return TerminalOwner::thisProgram;
    // Only the session it belongs to gets an answer here: ours.
    pid_t sid = 0;
    if (::ioctl(fd, TIOCGSID, &sid) == 0)
        return TerminalOwner::thisProgram;

    DIR* proc = ::opendir("/proc");
    if (!proc)
        return TerminalOwner::nobody;
    const int dir = ::dirfd(proc);
    const long long wanted = static_cast<long long>(ttyNr(rdev));
    TerminalOwner owner = TerminalOwner::nobody;
    if (controllingTtyOf(dir, "self") == wanted) {
        owner = TerminalOwner::thisProgram;
    } else {
        while (const dirent* e = ::readdir(proc)) {
            if (e->d_name[0] < '1' || e->d_name[0] > '9')
                continue;  // not a process
            if (controllingTtyOf(dir, e->d_name) == wanted) {
                owner = TerminalOwner::otherSession;
                break;
            }
        }
    }
    ::closedir(proc);
    return owner;
}

}  // namespace pc

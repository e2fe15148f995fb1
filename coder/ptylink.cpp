// PtyLink; see ptylink.h.
#include "coder/ptylink.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

void PtyLink::remove()
{
    // Emptied first, so a second call finds no link to remove.
    const std::string path = std::exchange(path_, {});
    if (path.empty())
        return;
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return;
    buf[n] = '\0';
    if (target_ == buf)
        ::unlink(path.c_str());
}

bool PtyLink::make(const std::string& path, const std::string& target, std::string& error)
{
    struct stat st{};
    // lstat looks at the link itself, so a dangling one left by an ended run can still be
    // replaced.
    if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        // Set by hand because lstat succeeded, and the caller prints strerror(errno).
        errno = EEXIST;
        error = "--link " + path + ": exists and is not a symbolic link";
        return false;
    }
    // The process id keeps two running instances from using the same temporary name.
    const std::string temp = path + ".q47sim." + std::to_string(getpid());
    ::unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0) {
        error = "symlink " + temp;
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = "rename " + temp + " to " + path;
        ::unlink(temp.c_str());
        return false;
    }
    path_ = path;
    target_ = target;
    return true;
}

#include "psctl/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

AtomicFileCalls atomicFileCalls{::write, ::fsync, ::rename};

namespace {

constexpr std::string_view temporarySuffix = ".XXXXXX";

std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string_view baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

bool isLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

mode_t newFileMode(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = atomicFileCalls.write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

int makeTemporaryBeside(const std::string& path, std::string& name)
{
    name = path;
    name += temporarySuffix;
    return ::mkostemp(name.data(), O_CLOEXEC);
}

bool isTemporaryName(const std::string& path, std::string_view name)
{
    const std::string_view base = baseName(path);
    const std::size_t random = temporarySuffix.size() - 1;
    if (name.size() != base.size() + 1 + random || name.substr(0, base.size()) != base || name[base.size()] != '.')
        return false;
    for (char c : name.substr(base.size() + 1))
        if (!isLetterOrDigit(c))
            return false;
    return true;
}

int removeLeftoverTemporaries(const std::string& path)
{
    DIR* dir = ::opendir(directoryOf(path).c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(path, entry->d_name))
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Somebody else's file, a second name of another file, or not a
        // file at all: not one a replacement of ours can have left.
        if (!S_ISREG(st.st_mode) || st.st_uid != me || st.st_nlink != 1)
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::string replaceFileAtomically(const std::string& path, std::string_view contents)
{
    std::string temp;
    const int fd = makeTemporaryBeside(path, temp);
    if (fd < 0)
        return failure("creating a temporary file beside " + path);

    std::string error;
    if (::fchmod(fd, newFileMode(path)) != 0)
        error = failure("setting the permissions of " + temp);
    else if (!writeAll(fd, contents))
        error = failure("writing " + temp);
    // Synced before the rename: a rename that reaches the disk before the
    // data would leave an empty file under the old name after a power cut.
    else if (atomicFileCalls.fsync(fd) != 0)
        error = failure("syncing " + temp);
    // close() reports what a network file system could only say at the end.
    if (::close(fd) != 0 && error.empty())
        error = failure("closing " + temp);
    if (error.empty() && atomicFileCalls.rename(temp.c_str(), path.c_str()) != 0)
        error = failure("renaming " + temp + " to " + path);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }

    // The new name is in place; make the directory entry durable too. Some
    // file systems cannot sync a directory: the file is saved all the same.
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        atomicFileCalls.fsync(dir);
        ::close(dir);
    }
    return {};
}

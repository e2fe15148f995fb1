#include "psctl/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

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
        const ssize_t n = ::write(fd, data.data(), data.size());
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

std::string replaceFileAtomically(const std::string& path, std::string_view contents)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return failure("creating a temporary file beside " + path);

    std::string error;
    if (::fchmod(fd, newFileMode(path)) != 0)
        error = failure("setting the permissions of " + temp);
    else if (!writeAll(fd, contents))
        error = failure("writing " + temp);
    else if (::fsync(fd) != 0)
        error = failure("syncing " + temp);
    // close() reports what a network file system could only say at the end.
    if (::close(fd) != 0 && error.empty())
        error = failure("closing " + temp);
    if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0)
        error = failure("renaming " + temp + " to " + path);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }

    // The new name is in place; make the directory entry durable too. Some
    // file systems cannot sync a directory: the file is saved all the same.
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

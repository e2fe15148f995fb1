#include "coder/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

OutputFile::~OutputFile() { close(); }

std::string OutputFile::open(const std::string& path, std::string label)
{
    close();
    label_ = std::move(label);
    failure_.clear();
    written_ = 0;
    if (path == "-") {
        fd_ = STDOUT_FILENO;
        own_ = false;
    } else {
        struct stat st{};
        const bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        const int flags = fifo ? O_RDWR : O_WRONLY | O_CREAT | O_TRUNC;
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd_ < 0)
            return "open " + path + ": " + std::strerror(errno);
        own_ = true;
    }
    struct stat st{};
    seekable_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    terminal_ = ::isatty(fd_) == 1;
    if (!seekable_) {
        savedFlags_ = ::fcntl(fd_, F_GETFL);
        if (savedFlags_ >= 0)
            ::fcntl(fd_, F_SETFL, savedFlags_ | O_NONBLOCK);
    }
    return {};
}

void OutputFile::write(const std::vector<std::uint8_t>& bytes)
{
    if (fd_ < 0)
        return;
    if (!failure_.empty() || pending_.size() + bytes.size() > maxPending) {
        dropped_ += bytes.size();
        return;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    flush();
}

void OutputFile::write(const std::string& text) { write(std::vector<std::uint8_t>(text.begin(), text.end())); }

void OutputFile::flush()
{
    std::size_t done = 0;
    while (fd_ >= 0 && done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            written_ += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            // The reader went away (EPIPE), the disk is full (ENOSPC) or the
            // file at its size limit (EFBIG): nothing more can go; the coder
            // itself goes on.
            fail(errno);
            dropped_ += pending_.size() - done;
            done = pending_.size();
        }
        break;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
}

void OutputFile::fail(int error)
{
    if (!failure_.empty())
        return;
    failure_ = std::string("write: ") + std::strerror(error);
    if (!label_.empty())
        std::fprintf(stderr, "%s: %s; what follows is dropped\n", label_.c_str(), failure_.c_str());
}

void OutputFile::rewriteStart(const std::vector<std::uint8_t>& bytes)
{
    if (fd_ < 0 || !seekable_ || !pending_.empty())
        return;
    if (::pwrite(fd_, bytes.data(), bytes.size(), 0) < 0)
        return;  // the file keeps its "unknown length" header
}

void OutputFile::truncate(std::uint64_t size)
{
    if (fd_ < 0 || !seekable_ || !pending_.empty() || size >= written_)
        return;
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0)
        written_ = size;
}

void OutputFile::close()
{
    if (fd_ < 0)
        return;
    // A last chance for what is pending, without waiting for a reader.
    flush();
    dropped_ += pending_.size();
    pending_.clear();
    if (savedFlags_ >= 0)
        ::fcntl(fd_, F_SETFL, savedFlags_);
    if (own_)
        ::close(fd_);
    fd_ = -1;
    savedFlags_ = -1;
}

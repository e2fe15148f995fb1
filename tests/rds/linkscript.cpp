// linkscript: a scripted PC on the line to q47sim, for the end-to-end tests
// on the air. Sends each command of its script as a frame and waits for
// the coder's acknowledgement.
//
//   linkscript DEVICE < SCRIPT
//
// One command a line: its payload as hexadecimal bytes, and texts in
// double quotes, optionally padded with blanks to a length ("HELLO"/8).
// Blank lines and lines starting with # are skipped. Exits 0 when every
// command was acknowledged, 1 otherwise (saying which), 2 for a bad script.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "link/framecheck.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> parseLine(const std::string& line)
{
    Bytes out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return std::nullopt;
            std::string text = line.substr(i + 1, end - i - 1);
            i = end + 1;
            if (i < line.size() && line[i] == '/') {
                std::size_t used = 0;
                const unsigned long n = std::stoul(line.substr(i + 1), &used);
                i += 1 + used;
                text.resize(n, ' ');
            }
            out.insert(out.end(), text.begin(), text.end());
        } else {
            if (i + 1 >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                !std::isxdigit(static_cast<unsigned char>(line[i + 1])))
                return std::nullopt;
            out.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

framecheck::Block checkOf(const Bytes& payload)
{
    framecheck::Block s{};
    const auto n = static_cast<std::uint16_t>(payload.size());
    framecheck::enter(s, static_cast<std::uint8_t>(n >> 8));
    framecheck::enter(s, static_cast<std::uint8_t>(n));
    for (std::uint8_t b : payload)
        framecheck::enter(s, b);
    return s;
}

// The frame: the length word's complement and the length word, the check
// of the length, the payload, the check of length and payload.
Bytes frameOf(const Bytes& payload)
{
    const auto n = static_cast<std::uint16_t>(payload.size());
    const auto notN = static_cast<std::uint16_t>(~n);
    Bytes f{static_cast<std::uint8_t>(notN >> 8), static_cast<std::uint8_t>(notN), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n)};
    framecheck::Block header{};
    framecheck::enter(header, f[2]);
    framecheck::enter(header, f[3]);
    f.insert(f.end(), header.begin(), header.end());
    f.insert(f.end(), payload.begin(), payload.end());
    const framecheck::Block check = checkOf(payload);
    f.insert(f.end(), check.begin(), check.end());
    return f;
}

bool writeAll(int fd, const Bytes& b)
{
    std::size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::write(fd, b.data() + done, b.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    return true;
}

// The acknowledgement: 5 bytes, within two seconds.
bool acknowledged(int fd, const Bytes& payload)
{
    const framecheck::Block want = checkOf(payload);
    Bytes got;
    while (got.size() < 5) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return false;
        std::uint8_t buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.insert(got.end(), buf, buf + n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
    return got.size() == 5 && std::equal(got.begin(), got.end(), want.begin());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: linkscript DEVICE < SCRIPT\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "linkscript: open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        tcsetattr(fd, TCSANOW, &t);
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(std::cin, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#')
            continue;
        const std::optional<Bytes> payload = parseLine(line);
        if (!payload || payload->size() < 2) {
            std::fprintf(stderr, "linkscript: line %d: not a payload\n", lineNo);
            return 2;
        }
        tcflush(fd, TCIFLUSH);
        if (!writeAll(fd, frameOf(*payload)) || !acknowledged(fd, *payload)) {
            std::fprintf(stderr, "linkscript: line %d: not acknowledged\n", lineNo);
            return 1;
        }
    }
    ::close(fd);
    return 0;
}

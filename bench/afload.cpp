// afload: gives a coder on a serial device (q47sim's pty) an AF list of
// COUNT codes, as rdsctl's RDS settings window would send it: one command
// frame with item 1, then the coder's acknowledgement. For the figures'
// key-to-screen run while a long AF list is arriving.
//
// Usage: afload PATH [COUNT]   (COUNT 1..1024, default 1024; the codes run
// through the frequencies 1..204). Exit status 0 when the coder acknowledged
// the frame, 1 otherwise.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "link/framecheck.h"
#include "link/itemcodes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes commandFrame(const Bytes& payload, framecheck::Block& check)
{
    const auto n = static_cast<std::uint16_t>(payload.size());
    const auto notN = static_cast<std::uint16_t>(~n);
    Bytes f{static_cast<std::uint8_t>(notN >> 8), static_cast<std::uint8_t>(notN), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n)};
    check = {};
    framecheck::enter(check, f[2]);
    framecheck::enter(check, f[3]);
    f.insert(f.end(), check.begin(), check.end());
    for (std::uint8_t b : payload)
        framecheck::enter(check, b);
    f.insert(f.end(), payload.begin(), payload.end());
    f.insert(f.end(), check.begin(), check.end());
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: afload PATH [COUNT]\n");
        return 2;
    }
    const int count = argc == 3 ? std::atoi(argv[2]) : 1024;
    if (count < 1 || count > 1024) {
        std::fprintf(stderr, "afload: COUNT must be 1..1024\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror("afload: open");
        return 1;
    }
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &t);
    }
    Bytes payload{static_cast<std::uint8_t>(item::afList >> 8), static_cast<std::uint8_t>(item::afList & 0xFF),
                  static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count & 0xFF)};
    for (int i = 0; i < count; ++i)
        payload.push_back(static_cast<std::uint8_t>(1 + i % 204));
    framecheck::Block check{};
    const Bytes frame = commandFrame(payload, check);
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(fd, frame.data() + done, frame.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            std::perror("afload: write");
            return 1;
        }
    }
    // The acknowledgement: the frame check block, within a few seconds (the
    // frame takes 1.3 s on a 9600 baud line).
    Bytes ack;
    for (int i = 0; i < 500 && ack.size() < check.size(); ++i) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 10);
        std::uint8_t buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            ack.insert(ack.end(), buf, buf + n);
    }
    ::close(fd);
    if (ack.size() < check.size() || !std::equal(check.begin(), check.end(), ack.begin())) {
        std::fprintf(stderr, "afload: the coder did not acknowledge the AF list\n");
        return 1;
    }
    return 0;
}

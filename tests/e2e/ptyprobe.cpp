// ptyprobe: a silent far end on a pty, for end-to-end tests. It makes a pty,
// links PATH to its slave side, and appends every byte the program on the
// other side sends to LOG as two hex digits and a blank. It answers nothing.
// Ends on SIGTERM or SIGINT and removes the link.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t stop = 0;
void onSignal(int) { stop = 1; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ptyprobe PATH LOG\n");
        return 2;
    }
    const std::string link = argv[1];
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("ptyprobe: pty");
        return 1;
    }
    const char* slave = ptsname(master);
    // Keep a slave open ourselves: the master then never sees a hang-up
    // while the program under test opens and closes its side.
    int keep = open(slave, O_RDWR | O_NOCTTY);
    termios t{};
    if (keep < 0 || tcgetattr(keep, &t) != 0) {
        std::perror("ptyprobe: slave");
        return 1;
    }
    cfmakeraw(&t);
    tcsetattr(keep, TCSANOW, &t);
    unlink(link.c_str());
    if (symlink(slave, link.c_str()) != 0) {
        std::perror("ptyprobe: symlink");
        return 1;
    }
    FILE* log = std::fopen(argv[2], "w");
    if (log == nullptr) {
        std::perror("ptyprobe: log");
        return 1;
    }
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);

    while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) < 0 && errno != EINTR)
            break;
        if (p.revents & POLLIN) {
            unsigned char buf[256];
            ssize_t n = read(master, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i)
                std::fprintf(log, "%02X ", buf[i]);
            std::fflush(log);
        }
    }
    unlink(link.c_str());
    std::fclose(log);
    return 0;
}

// ptytap: a tap on the line between a program and a coder on a pty, for
// end-to-end tests. It makes a pty, links PATH to its slave side for the
// program, opens TARGET (the coder's pty, e.g. q47sim's --link) and passes
// every byte through both ways, appending each byte the program sends to LOG
// as two hex digits and a blank. Ends on SIGTERM or SIGINT and removes the
// link.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

volatile sig_atomic_t stop = 0;
void onSignal(int) { stop = 1; }

bool makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Everything readable on from goes to to; false once from is gone.
bool pass(int from, int to, FILE* log)
{
    unsigned char buf[256];
    const ssize_t n = read(from, buf, sizeof buf);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN || errno == EIO;  // EIO: the program's side is closed for now
    if (n == 0)
        return false;
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        done += w;
    }
    if (log != nullptr) {
        for (ssize_t i = 0; i < n; ++i)
            std::fprintf(log, "%02X ", buf[i]);
        std::fflush(log);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: ptytap PATH TARGET LOG\n");
        return 2;
    }
    const std::string link = argv[1];
    const int coder = open(argv[2], O_RDWR | O_NOCTTY);
    if (coder < 0 || !makeRaw(coder)) {
        std::perror("ptytap: target");
        return 1;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("ptytap: pty");
        return 1;
    }
    const char* slave = ptsname(master);
    // Keep a slave open ourselves: the master then never hangs up while the
    // program opens and closes its side.
    const int keep = open(slave, O_RDWR | O_NOCTTY);
    if (keep < 0 || !makeRaw(keep)) {
        std::perror("ptytap: slave");
        return 1;
    }
    unlink(link.c_str());
    if (symlink(slave, link.c_str()) != 0) {
        std::perror("ptytap: symlink");
        return 1;
    }
    FILE* log = std::fopen(argv[3], "w");
    if (log == nullptr) {
        std::perror("ptytap: log");
        return 1;
    }
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);

    while (!stop) {
        pollfd p[2] = {{master, POLLIN, 0}, {coder, POLLIN, 0}};
        if (poll(p, 2, 100) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((p[0].revents & POLLIN) && !pass(master, coder, log))
            break;
        if ((p[1].revents & POLLIN) && !pass(coder, master, nullptr))
            break;
        if (p[1].revents & (POLLHUP | POLLERR))
            break;  // the coder went away
    }
    unlink(link.c_str());
    std::fclose(log);
    return 0;
}

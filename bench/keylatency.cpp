// keylatency: key to screen, measured from outside. It is the program's
// terminal: it runs PROGRAM on a pty of its own (80x25), lets it settle,
// then again and again types KEY and times how long the program takes to
// write MARKER (the bytes of the view that the key changes), types RESET and
// waits for RESET-MARKER, and pauses a random 20..60 ms before the next try.
// The time is from the write of the key to the read that completes the
// marker, on CLOCK_MONOTONIC; the marker is looked for only in what the
// program wrote after the key.
//
// Usage: keylatency [--tries N] [--settle SECONDS] [--prelude K] [--key K]
//                   [--marker M] [--reset K] [--reset-marker M] [--term TERM]
//                   -- PROGRAM [ARGS...]
// PRELUDE is typed once after settling, a key every 100 ms (to open the
// window the keys are meant for).
// K and M take \e, \r, \n, \t and \xHH escapes. The defaults time F10 on
// rdsctl's menu bar: key \e[21~, marker ≡ (the first title, redrawn
// highlighted), reset \e (Esc), reset marker ≡. The environment passes
// through (RDS_COM1=sim ...); ESCDELAY is 10 unless set.
// Prints: key to screen: tries N, p50 X ms, p99 Y ms, max Z ms
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        switch (c) {
        case 'e': out += '\033'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'x':
            if (i + 2 < s.size() + 1) {
                out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            }
            break;
        default: out += c; break;
        }
    }
    return out;
}

int master = -1;
pid_t child = -1;
std::string seen;  // output since the last key, for the marker search

// Reads what the program wrote until deadline; true once marker is in it.
bool readUntil(const std::string& marker, std::int64_t deadline, std::int64_t* foundAt)
{
    for (;;) {
        if (!marker.empty() && seen.find(marker) != std::string::npos) {
            if (foundAt)
                *foundAt = nowNs();
            return true;
        }
        const std::int64_t left = deadline - nowNs();
        if (left <= 0)
            return false;
        pollfd p{master, POLLIN, 0};
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        const int r = ::ppoll(&p, 1, &ts, nullptr);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        char buf[8192];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            return false;  // the program is gone
        seen.append(buf, static_cast<std::size_t>(n));
        // Keep the tail only: a marker may straddle two reads.
        if (seen.size() > 65536)
            seen.erase(0, seen.size() - 4096);
    }
}

void type(const std::string& keys)
{
    seen.clear();
    std::size_t done = 0;
    while (done < keys.size()) {
        const ssize_t n = ::write(master, keys.data() + done, keys.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}

int usage()
{
    std::fprintf(stderr,
                 "usage: keylatency [--tries N] [--settle SECONDS] [--prelude K] [--key K] [--marker M]\n"
                 "                  [--reset K] [--reset-marker M] [--term TERM] -- PROGRAM [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int tries = 200;
    double settle = 3;
    std::string key = "\033[21~", marker = "\xE2\x89\xA1", reset = "\033", resetMarker = "\xE2\x89\xA1";
    std::string term = "tmux-256color";
    std::string prelude;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            return usage();
        const std::string v = argv[++i];
        if (a == "--tries")
            tries = std::atoi(v.c_str());
        else if (a == "--settle")
            settle = std::strtod(v.c_str(), nullptr);
        else if (a == "--prelude")
            prelude = unescape(v);
        else if (a == "--key")
            key = unescape(v);
        else if (a == "--marker")
            marker = unescape(v);
        else if (a == "--reset")
            reset = unescape(v);
        else if (a == "--reset-marker")
            resetMarker = unescape(v);
        else if (a == "--term")
            term = v;
        else
            return usage();
    }
    if (i >= argc || tries <= 0)
        return usage();

    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    child = forkpty(&master, nullptr, nullptr, &ws);
    if (child < 0) {
        std::perror("keylatency: forkpty");
        return 1;
    }
    if (child == 0) {
        setenv("TERM", term.c_str(), 1);
        setenv("ESCDELAY", "10", 0);
        execvp(argv[i], argv + i);
        std::perror("keylatency: exec");
        _exit(127);
    }
    readUntil("", nowNs() + static_cast<std::int64_t>(settle * 1e9), nullptr);
    // The prelude a key at a time; an Alt combination (ESC and its key)
    // stays together.
    for (std::size_t k = 0; k < prelude.size(); ++k) {
        std::string one(1, prelude[k]);
        if (prelude[k] == '\033' && k + 1 < prelude.size())
            one += prelude[++k];
        type(one);
        readUntil("", nowNs() + 100000000, nullptr);
    }

    std::mt19937 rng(1);
    std::uniform_int_distribution<int> pause(20, 60);
    std::vector<double> ms;
    int lost = 0;
    for (int t = 0; t < tries; ++t) {
        readUntil("", nowNs() + pause(rng) * 1000000LL, nullptr);
        type(key);
        const std::int64_t sent = nowNs();
        std::int64_t at = 0;
        if (readUntil(marker, sent + 2000000000, &at))
            ms.push_back(static_cast<double>(at - sent) / 1e6);
        else
            ++lost;
        type(reset);
        readUntil(resetMarker, nowNs() + 2000000000, nullptr);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (ms.empty()) {
        std::printf("key to screen: no answer in %d tries\n", tries);
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    std::printf("key to screen: tries %zu, p50 %.3f ms, p99 %.3f ms, max %.3f ms%s\n", ms.size(), at(0.5), at(0.99),
                ms.back(), lost ? (", " + std::to_string(lost) + " unanswered").c_str() : "");
    return 0;
}

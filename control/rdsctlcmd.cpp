// rdsctl-cmd: the command channel of a running rdsctl or psctl, for scripts
// and the playout system.
//
//   rdsctl-cmd [--socket PATH | --port N | --connect HOST:PORT --token-file F] [CMD...]
//
// Sends each command (or, with none given, each line of standard input) and
// prints every answer as it comes; the commands go out back to back, the
// answers come in their order. Exits 0 when every command got OK, 1 when any
// got ERR, 2 when there was no connection, it broke before every answer was
// in, or an option was wrong.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/controlclient.h"
#include "control/controlserver.h"

#ifndef RDSCODER_VERSION
#define RDSCODER_VERSION "unknown"
#endif

namespace {

// Without a byte from the server for this long, it is not answering: the
// server answers every set within its 10 s bound.
constexpr int silenceMs = 15000;

const char usage[] =
    "Usage: rdsctl-cmd [OPTION]... [COMMAND]...\n"
    "Send commands to a running rdsctl or psctl and print the answers.\n"
    "With no COMMAND, the commands are read from standard input, one a line.\n"
    "\n"
    "  --socket PATH        the control socket (default: COM1's, see --port)\n"
    "  --port N             the socket of COM<N>: $XDG_RUNTIME_DIR/rdsctl/COM<N>.sock,\n"
    "                       else the service's, /run/rdsctl/COM<N>.sock; without\n"
    "                       --port also the one socket in /run/rdsctl, if only one\n"
    "  --connect HOST:PORT  TCP instead (the program's --listen); needs --token-file\n"
    "  --token-file FILE    the token to authorise with (its first line)\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "Commands: PI=C201, RT=Now playing: ..., PS1=NAME, AF=87.6,97.5,531k, PI?, ??, LINK?\n"
    "(see rdsctl-cmd(1)). Each set is answered OK once the coder acknowledged it.\n"
    "\n"
    "Exit status: 0 every command answered OK, 1 some answered ERR,\n"
    "2 no connection or a wrong option.\n";

int wrongOption(const std::string& why)
{
    std::fprintf(stderr, "rdsctl-cmd: %s (see --help)\n", why.c_str());
    return 2;
}

// The one socket in dir, or "" when there is none or more than one.
std::string onlySocketIn(const char* dir)
{
    std::string found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (!e.is_socket(ec))
            continue;
        if (!found.empty())
            return "";
        found = e.path().string();
    }
    return found;
}

bool writeAll(int fd, std::string& out)
{
    while (!out.empty()) {
        const ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (n > 0)
            out.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string socketPath, address, tokenFile;
    int port = 1;
    bool explicitPort = false;
    std::vector<std::string> commands;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (optionsDone || a.empty() || a[0] != '-' || a == "-") {
            commands.push_back(a);
        } else if (a == "--") {
            optionsDone = true;
        } else if (a == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("rdsctl-cmd (rdscoder) %s\n", RDSCODER_VERSION);
            return 0;
        } else if (a == "--socket") {
            if (!value(socketPath))
                return wrongOption("--socket needs a path");
        } else if (a == "--connect") {
            if (!value(address))
                return wrongOption("--connect needs HOST:PORT");
        } else if (a == "--token-file") {
            if (!value(tokenFile))
                return wrongOption("--token-file needs a file");
        } else if (a == "--port") {
            std::string n;
            if (!value(n) || n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos ||
                std::atoi(n.c_str()) < 1)
                return wrongOption("--port needs a port number (1 for COM1)");
            port = std::atoi(n.c_str());
            explicitPort = true;
        } else {
            return wrongOption("unknown option " + a);
        }
    }
    if (!address.empty() && !socketPath.empty())
        return wrongOption("--socket or --connect, not both");
    if (!address.empty() && tokenFile.empty())
        return wrongOption("--connect needs --token-file");
    if (address.empty() && !tokenFile.empty())
        return wrongOption("--token-file is for --connect");

    ControlClient client;
    std::string out;
    std::string why;
    if (!address.empty()) {
        const std::string token = readTokenFile(tokenFile, why);
        if (!why.empty()) {
            std::fprintf(stderr, "rdsctl-cmd: %s\n", why.c_str());
            return 2;
        }
        why = client.connectTcp(address);
        out = "AUTH " + token + "\n";
    } else if (!socketPath.empty()) {
        why = client.connectUnix(socketPath);
    } else {
        // The port's socket of this user's session, else the service's: a
        // site's rdsctl runs as a service while its operators have sessions
        // of their own. A service instance names its socket after its
        // device (/run/rdsctl/ttyUSB0.sock): where it is the only one, it
        // is the one meant.
        why = client.connectUnix(defaultSocketPath(port));
        const std::string service = "/run/rdsctl/COM" + std::to_string(port) + ".sock";
        if (!why.empty() && defaultSocketPath(port) != service) {
            const std::string second = client.connectUnix(service);
            why = second.empty() ? "" : why + "; " + second;
        }
        if (!why.empty() && !explicitPort) {
            const std::string only = onlySocketIn("/run/rdsctl");
            if (!only.empty() && client.connectUnix(only).empty())
                why.clear();
        }
        if (!why.empty())
            why = "no rdsctl or psctl serves COM" + std::to_string(port) + ": " + why;
    }
    if (!why.empty()) {
        std::fprintf(stderr, "rdsctl-cmd: %s\n", why.c_str());
        return 2;
    }

    const bool fromStdin = commands.empty();
    for (const std::string& c : commands)
        out += c + "\n";
    std::size_t sent = commands.size();  // commands written or to be written
    std::size_t answered = 0;
    bool authPending = !address.empty();
    bool stdinOpen = fromStdin;
    bool anyErr = false;
    std::string stdinPartial;

    for (;;) {
        if (!stdinOpen && answered == sent && !authPending)
            break;
        if (!writeAll(client.fd(), out)) {
            std::fprintf(stderr, "rdsctl-cmd: the connection broke: %s\n", std::strerror(errno));
            return 2;
        }
        pollfd fds[2] = {{client.fd(), static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0},
                         {STDIN_FILENO, POLLIN, 0}};
        const int n = poll(fds, stdinOpen ? 2 : 1, silenceMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && (answered < sent || authPending)) {
            std::fprintf(stderr, "rdsctl-cmd: no answer for %d s\n", silenceMs / 1000);
            return 2;
        }
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[4096];
            const ssize_t r = read(STDIN_FILENO, buffer, sizeof buffer);
            if (r > 0) {
                stdinPartial.append(buffer, static_cast<std::size_t>(r));
            } else {
                stdinOpen = false;
                if (!stdinPartial.empty())
                    stdinPartial += '\n';
            }
            std::size_t nl;
            while ((nl = stdinPartial.find('\n')) != std::string::npos) {
                std::string line = stdinPartial.substr(0, nl);
                stdinPartial.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.empty())
                    continue;  // a blank line in a script is no command
                out += line + "\n";
                ++sent;
            }
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[8192];
            const ssize_t r = recv(client.fd(), buffer, sizeof buffer, 0);
            if (r > 0) {
                client.received(std::string_view(buffer, static_cast<std::size_t>(r)));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                std::fprintf(stderr, "rdsctl-cmd: the connection closed with %zu of %zu answers in\n", answered,
                             sent);
                return 2;
            }
            for (const std::vector<std::string>& answer : client.takeAnswers()) {
                if (authPending) {
                    authPending = false;
                    if (answer.back() != "OK") {
                        std::fprintf(stderr, "rdsctl-cmd: %s\n", answer.back().c_str());
                        return 2;
                    }
                    continue;
                }
                if (answered == 0 && sent > 0 && answer.size() == 1 && answer[0] == "ERR too many clients") {
                    std::fprintf(stderr, "rdsctl-cmd: %s\n", answer[0].c_str());
                    return 2;
                }
                for (const std::string& line : answer)
                    std::printf("%s\n", line.c_str());
                std::fflush(stdout);
                anyErr = anyErr || answer.back() != "OK";
                ++answered;
            }
        }
    }
    return anyErr ? 1 : 0;
}

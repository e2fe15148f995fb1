/*
 * Connects to a command server and cuts the byte stream it sends into answers. The caller
 * connects, waits on fd() and reads it, hands the bytes to received() and collects finished
 * answers with takeAnswers(). Both connects drop an earlier connection first and leave fd_ at -1
 * when they fail.
 */
#include "control/controlclient.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

ControlClient::~ControlClient()
{
    close();
}

void ControlClient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string ControlClient::connectUnix(const std::string& path)
{
    close();
    sockaddr_un addr{};
    // An equal size is refused too: the memcpy below also copies the closing NUL, which needs a
    // byte of its own.
    if (path.size() >= sizeof addr.sun_path)
        return "socket path too long: " + path;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return std::string("socket: ") + std::strerror(errno);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // The reason is built before close(), which may change errno.
        const std::string why = "connect " + path + ": " + std::strerror(errno);
        close();
        return why;
    }
    // Set only after connecting, so that connect() gives its result here and not EINPROGRESS.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return "";
}

std::string ControlClient::connectTcp(const std::string& address)
{
    close();
    const std::size_t colon = address.find_last_of(':');
    if (colon == std::string::npos || colon + 1 == address.size())
        return "--connect " + address + ": HOST:PORT";
    std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); r != 0)
        return "--connect " + address + ": " + gai_strerror(r);
    std::string why;
    // Tries the addresses in turn until one accepts. Afterwards fd_ is the connected socket or -1,
    // and why keeps the last connect failure.
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        fd_ = socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            continue;
        if (connect(fd_, a->ai_addr, a->ai_addrlen) == 0) {
            why.clear();
            break;
        }
        why = "connect " + address + ": " + std::strerror(errno);
        close();
    }
    freeaddrinfo(found);
    if (fd_ < 0)
        return why.empty() ? "connect " + address + ": no address" : why;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return "";
}

// Bytes may end anywhere: after "PI=C201\nO" the PI line waits in lines_ and "O" in partial_; a
// following "K\n" completes "OK", and both lines become one answer.
void ControlClient::received(std::string_view bytes)
{
    partial_.append(bytes);
    std::size_t nl;
    while ((nl = partial_.find('\n')) != std::string::npos) {
        std::string line = partial_.substr(0, nl);
        partial_.erase(0, nl + 1);
        const bool last = line == "OK" || line.rfind("ERR", 0) == 0;
        lines_.push_back(std::move(line));
        if (last) {
            // A moved-from vector has unspecified contents; clear() makes it empty for the next
            // answer.
            answers_.push_back(std::move(lines_));
            lines_.clear();
        }
    }
}

std::vector<std::vector<std::string>> ControlClient::takeAnswers()
{
    std::vector<std::vector<std::string>> out = std::move(answers_);
    answers_.clear();
    return out;
}

std::string readTokenFile(const std::string& path, std::string& why)
{
    std::ifstream file(path);
    std::string token;
    if (!file || !std::getline(file, token)) {
        why = "token file " + path + ": cannot read it";
        return "";
    }
    // The server trims its copy in the same way, so files with CRLF line ends still match.
    while (!token.empty() && (token.back() == '\r' || token.back() == ' '))
        token.pop_back();
    if (token.empty())
        why = "token file " + path + ": empty";
    return token;
}

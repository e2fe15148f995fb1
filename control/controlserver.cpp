/*
 * Serves the command set to several clients at once over a Unix socket and TCP, on one thread's
 * calls and without waiting. One epoll descriptor watches the listeners and the clients; the owner
 * waits on fd() and until deadlineNs(), then calls service(). There bytes go from the socket to a
 * client's in buffer, as lines to its PendingCommands, and the answers that fall due through its
 * out buffer back to the socket. Clients are marked dead, eof or closing along the way and removed
 * only at the end of service(). start() undoes a partial start through stop().
 */
#include "control/controlserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>

#include "control/commandline.h"
#include "control/commandset.h"
#include "control/pendingcommands.h"

namespace {

std::string failed(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Equal texts in a time that depends on their lengths only.
bool sameToken(const std::string& a, const std::string& b)
{
    const std::size_t n = std::max(a.size(), b.size());
    // A difference in length is noted at the start, since a missing byte is compared as 0 and
    // would equal a NUL at the end of the longer text.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

// "COM1" of /run/rdsctl/COM1.sock, for the refusal.
std::string portOf(const std::string& path)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0: the whole path is the
    // name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0)
        name.resize(name.size() - 5);
    return name;
}

}  // namespace

// The server's state behind its public class: the descriptors, the identity of the socket file,
// the token and the clients. start() fills it and stop() brings the descriptors back to -1, which
// stands for "not open" throughout.
struct ControlServer::Impl {
    struct Client {
        Client(CommandSet& commands, int aFd, bool aTcp, std::string aName)
            : fd(aFd), tcp(aTcp), name(std::move(aName)), pending(commands)
        {
        }
        int fd;
        bool tcp;
        std::string name;
        // The commands this client has sent and their answers. Refusals made by the server itself
        // go through it too, so that they are sent and logged like the others.
        PendingCommands pending;
        bool authorised = false;
        bool eof = false;       // the client sends no more
        bool closing = false;   // close once the answers are out
        bool dead = false;      // close now
        std::string in, out;
        // Kept equal to what the kernel was last told, so that watch() calls epoll_ctl only on a
        // change.
        std::uint32_t events = 0;  // what epoll watches now
    };

    explicit Impl(CommandSet& c) : commands(c) {}

    CommandSet& commands;
    // Points at the server's public log, so a function assigned there after construction is used
    // as well.
    std::function<void(const std::string&)>* log = nullptr;
    int epoll = -1;
    int unixListener = -1;
    int tcpListener = -1;
    std::string socketPath;
    // Device and inode of the socket file as bind() made it; stop() compares them before it
    // removes the file.
    dev_t socketDev = 0;
    ino_t socketIno = 0;
    std::string token;
    std::string tcpBound;
    // A list, so that a client stays where it was built while others are added and erased.
    std::list<Client> clients;
    // Counted up for refused clients too, so that two connections with the same address have
    // different names in the log.
    unsigned serial = 0;

    void say(const std::string& line)
    {
        if (log != nullptr && *log)
            (*log)(line);
    }
    std::string openUnix(const ControlOptions& o);
    std::string openTcp(const ControlOptions& o);
    void accept(int listener, bool tcp);
    void read(Client& c);
    void takeLines(Client& c, std::int64_t nowNs);
    void line(Client& c, std::string text, std::int64_t nowNs);
    void flush(Client& c);
    void watch(Client& c);
    void close(Client& c, const char* why);
    void closeAll();
};

ControlServer::ControlServer(CommandSet& commands) : impl_(std::make_unique<Impl>(commands))
{
    impl_->log = &log;
}

ControlServer::~ControlServer()
{
    stop();
}

// An epoll descriptor is itself readable while something it watches has an event, so the owner's
// loop needs just this one for the listeners and the clients. It is -1 while the server is not
// started.
int ControlServer::fd() const
{
    return impl_->epoll;
}

int ControlServer::clients() const
{
    return static_cast<int>(impl_->clients.size());
}

std::string ControlServer::tcpAddress() const
{
    return impl_->tcpBound;
}

// Stops first, so it may be called again on a running server with other options. The listeners are
// registered only when both are open; on a failure at any step stop() closes what was opened and
// removes the socket file if it was made.
std::string ControlServer::start(const ControlOptions& options)
{
    stop();
    Impl& s = *impl_;
    s.epoll = epoll_create1(EPOLL_CLOEXEC);
    if (s.epoll < 0)
        return failed("epoll_create1");
    std::string why;
    if (!options.socketPath.empty())
        why = s.openUnix(options);
    if (why.empty() && !options.listen.empty())
        why = s.openTcp(options);
    // Refused rather than ignored: the Unix socket asks for no token, so the option would have no
    // effect.
    if (why.empty() && !options.tokenFile.empty() && options.listen.empty())
        why = "--token-file is for --listen";
    if (!why.empty()) {
        stop();
        return why;
    }
    for (int listener : {s.unixListener, s.tcpListener}) {
        if (listener < 0)
            continue;
        epoll_event ev{};
        ev.events = EPOLLIN;
        // Listeners are told apart from clients by a tag in the high bits.
        ev.data.u64 = (1ull << 32) | static_cast<std::uint32_t>(listener);
        if (epoll_ctl(s.epoll, EPOLL_CTL_ADD, listener, &ev) != 0) {
            why = failed("epoll_ctl");
            stop();
            return why;
        }
    }
    return "";
}

std::string ControlServer::Impl::openUnix(const ControlOptions& o)
{
    const std::string& path = o.socketPath;
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path)
        return "socket path too long: " + path;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    gid_t gid = static_cast<gid_t>(-1);
    // Looked up before anything is created, so an unknown group leaves no folder and no socket
    // behind.
    if (!o.group.empty()) {
        const group* g = getgrnam(o.group.c_str());
        if (g == nullptr)
            return "no group '" + o.group + "'";
        gid = g->gr_gid;
    }

    // The folder: made when missing (one level, as $XDG_RUNTIME_DIR/rdsctl
    // or /run/rdsctl), for the owner alone or with the group.
    const std::size_t slash = path.find_last_of('/');
    // No slash means the current folder and a slash at 0 the root; neither has to be made.
    if (slash != std::string::npos && slash > 0) {
        const std::string dir = path.substr(0, slash);
        struct stat st{};
        // A folder that exists keeps its owner and mode; only one made here is given to the group.
        if (stat(dir.c_str(), &st) != 0) {
            if (mkdir(dir.c_str(), o.group.empty() ? 0700 : 0750) != 0)
                return failed("mkdir " + dir);
            if (!o.group.empty() && chown(dir.c_str(), static_cast<uid_t>(-1), gid) != 0)
                return failed("chown " + dir);
        }
    }

    // A file there already: a socket nobody listens on is stale and goes;
    // one that answers belongs to another instance; anything else stays.
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return path + " exists and is not a socket: not touched";
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            return failed("socket");
        const int r = connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        // close() may change errno, and the choice below depends on what connect() said.
        const int err = errno;
        ::close(probe);
        if (r == 0)
            return portOf(path) + " is served already by another rdsctl or psctl (socket " + path + ")";
        // Only a refused connection shows that nobody listens. After another error, such as
        // missing permission, the file is left alone and the start fails.
        if (err != ECONNREFUSED) {
            errno = err;
            return failed("connect " + path);
        }
        if (unlink(path.c_str()) != 0)
            return failed("unlink stale socket " + path);
    }

    unixListener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (unixListener < 0)
        return failed("socket");
    // Born 0600: nobody else can connect in the moment before the chmod.
    const mode_t before = umask(0177);
    const int bound = bind(unixListener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // The umask holds for the whole process, so it is put back at once, whatever bind() returned;
    // bind's errno is saved before that.
    const int err = errno;
    umask(before);
    if (bound != 0) {
        errno = err;
        // Possible although the path was free a moment ago: another instance may have bound it
        // since the lstat above.
        if (err == EADDRINUSE)
            return portOf(path) + " is served already by another rdsctl or psctl (socket " + path + ")";
        return failed("bind " + path);
    }
    // Set only once bind() has made the file. After an earlier failure the path stays empty and
    // stop() removes nothing.
    socketPath = path;
    if (lstat(path.c_str(), &st) == 0) {
        socketDev = st.st_dev;
        socketIno = st.st_ino;
    }
    // Group first, mode second: the other way round the file's first group would have access for a
    // moment. listen() comes after both, so no client gets in before the rights are final.
    if (!o.group.empty()) {
        if (chown(path.c_str(), static_cast<uid_t>(-1), gid) != 0)
            return failed("chown " + path);
        if (chmod(path.c_str(), 0660) != 0)
            return failed("chmod " + path);
    }
    if (listen(unixListener, maxClients) != 0)
        return failed("listen " + path);
    return "";
}

std::string ControlServer::Impl::openTcp(const ControlOptions& o)
{
    if (o.tokenFile.empty())
        return "--listen needs --token-file";
    struct stat st{};
    if (stat(o.tokenFile.c_str(), &st) != 0)
        return failed("token file " + o.tokenFile);
    if ((st.st_mode & S_IROTH) != 0)
        return "token file " + o.tokenFile + " is readable by others: chmod o-r";
    std::ifstream file(o.tokenFile);
    if (!file || !std::getline(file, token))
        return "token file " + o.tokenFile + ": cannot read it";
    // The same trimming as the client's readTokenFile(), so that both sides compare equal texts.
    while (!token.empty() && (token.back() == '\r' || token.back() == ' '))
        token.pop_back();
    if (token.size() < 16)
        return "token file " + o.tokenFile + ": the token needs at least 16 characters";

    // PORT, ADDR:PORT or [ADDR]:PORT; loopback unless an address is given.
    std::string host = "127.0.0.1";
    std::string port = o.listen;
    // The last colon, because an IPv6 address in brackets has colons of its own. Without one the
    // whole text is the port.
    const std::size_t colon = o.listen.find_last_of(':');
    if (colon != std::string::npos) {
        host = o.listen.substr(0, colon);
        port = o.listen.substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
    }
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
        return "--listen " + o.listen + ": ADDR:PORT or PORT";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); r != 0)
        return "--listen " + o.listen + ": " + gai_strerror(r);
    tcpListener = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (tcpListener < 0) {
        freeaddrinfo(found);
        return failed("socket");
    }
    const int one = 1;
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(tcpListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Only the first address found is bound, so a host name with several addresses is served on
    // one of them.
    const int bound = bind(tcpListener, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (bound != 0 || listen(tcpListener, maxClients) != 0)
        return failed("--listen " + o.listen);

    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    // Asks for the address really bound: with port 0 the kernel picks the port, and tcpBound then
    // shows the one it picked.
    getsockname(tcpListener, reinterpret_cast<sockaddr*>(&addr), &len);
    char text[INET6_ADDRSTRLEN] = {};
    char service[16] = {};
    getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, text, sizeof text, service, sizeof service,
                NI_NUMERICHOST | NI_NUMERICSERV);
    tcpBound = addr.ss_family == AF_INET6 ? "[" + std::string(text) + "]:" + service : std::string(text) + ":" + service;
    return "";
}

// Clients go first, then the listeners and epoll, then the socket file. It may be called twice or
// without a start: the descriptors are then -1 and the path is empty.
void ControlServer::stop()
{
    Impl& s = *impl_;
    s.closeAll();
    for (int* fd : {&s.unixListener, &s.tcpListener, &s.epoll}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    // Only the file this server made: another instance may have replaced it.
    struct stat st{};
    if (!s.socketPath.empty() && lstat(s.socketPath.c_str(), &st) == 0 && st.st_dev == s.socketDev &&
        st.st_ino == s.socketIno)
        unlink(s.socketPath.c_str());
    s.socketPath.clear();
    s.tcpBound.clear();
    s.token.clear();
}

void ControlServer::Impl::closeAll()
{
    for (Client& c : clients)
        ::close(c.fd);
    clients.clear();
}

void ControlServer::Impl::accept(int listener, bool tcp)
{
    // Takes the waiting connections in one go, until accept4() has none left to give.
    for (;;) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;  // EAGAIN, or a client that went before it was taken
        std::string name = tcp ? "tcp" : "unix";
        if (tcp) {
            char text[INET6_ADDRSTRLEN] = {};
            char service[16] = {};
            getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, text, sizeof text, service, sizeof service,
                        NI_NUMERICHOST | NI_NUMERICSERV);
            name += std::string(" ") + text + ":" + service;
        }
        name += "#" + std::to_string(++serial);
        // A client over the limit is accepted all the same, as only then can it be told why; the
        // line is sent once, without waiting, and the socket closed.
        if (clients.size() >= static_cast<std::size_t>(maxClients)) {
            static const char busy[] = "ERR too many clients\n";
            (void)!send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL);
            ::close(fd);
            say(name + ": refused, " + std::to_string(maxClients) + " clients already");
            continue;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        // The high bits stay 0, which marks a client in service(); the low 32 bits are the
        // descriptor.
        ev.data.u64 = static_cast<std::uint32_t>(fd);
        if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
            ::close(fd);
            continue;
        }
        clients.emplace_back(commands, fd, tcp, name);
        // Matches what was registered just above, so the first watch() has nothing to change if
        // the client is still only read.
        clients.back().events = EPOLLIN;
        say(name + ": connected");
    }
}

void ControlServer::Impl::watch(Client& c)
{
    // Not read while its commands fill its share, or while a line too long
    // waits for its answer; written to while answers wait. Watched for
    // nothing, hang-ups and errors still come.
    const bool reading = !c.eof && !c.closing && c.pending.size() < maxPending && c.in.size() <= maxCommandLine + 1;
    // epoll reports a state for as long as it lasts. A socket with room would wake the owner again
    // and again, so EPOLLOUT is asked for only while out holds bytes; unread input would do the
    // same, so EPOLLIN goes while reading is held back.
    const std::uint32_t want = (reading ? EPOLLIN : 0u) | (c.out.empty() ? 0u : EPOLLOUT);
    if (c.dead || want == c.events)
        return;
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = static_cast<std::uint32_t>(c.fd);
    if (epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &ev) == 0)
        c.events = want;
    else
        c.dead = true;
}

void ControlServer::Impl::read(Client& c)
{
    char buffer[4096];
    // Enough for a few lines at a pass; the rest waits in the socket.
    for (int pass = 0; pass < 4 && !c.eof; ++pass) {
        const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.in.append(buffer, static_cast<std::size_t>(n));
            // The line is too long already; takeLines() refuses it without its end, so there is no
            // need to store more of it.
            if (c.in.size() > maxCommandLine + 1 && c.in.find('\n') == std::string::npos)
                break;
            if (c.pending.size() >= maxPending)
                break;
            continue;
        }
        // 0 means that the client has finished sending; it may still be reading, so its answers
        // are sent before it is closed. EAGAIN and EINTR change nothing: epoll reports the socket
        // again while there is input.
        if (n == 0)
            c.eof = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            c.dead = true;
        break;
    }
}

// A TCP client's first line must be AUTH with the right token; anything else is answered with an
// error and ends the connection. Unix clients, and TCP clients once authorised, have their lines
// passed on to their PendingCommands.
void ControlServer::Impl::line(Client& c, std::string text, std::int64_t nowNs)
{
    if (c.tcp && !c.authorised) {
        CommandLine command;
        std::string error;
        if (parseCommandLine(text, command, error) && command.kind == CommandLine::Kind::auth &&
            sameToken(command.value, token)) {
            c.authorised = true;
            // The stars stand in for the token because service() writes this text to the log.
            c.pending.answer("AUTH ***", {"OK"});
        } else {
            c.pending.answer(command.kind == CommandLine::Kind::auth ? "AUTH ***" : "(before AUTH)",
                             {"ERR not authorised"});
            c.closing = true;
            // Drops the lines that came with the refused one, so that none of them is carried out
            // and done in service() can come true.
            c.in.clear();
        }
        return;
    }
    c.pending.take(text, nowNs);
}

void ControlServer::Impl::takeLines(Client& c, std::int64_t nowNs)
{
    // Stops when the client's share is full; the remaining lines stay in c.in until answers have
    // made room.
    while (!c.closing && c.pending.size() < maxPending) {
        const std::size_t nl = c.in.find('\n');
        std::string text;
        if (nl == std::string::npos) {
            // The one byte over the limit is for a '\r' still waiting for its '\n'. From two bytes
            // over, the line is too long even without a '\r', so the size test below is sure to
            // refuse it.
            if (c.in.size() > maxCommandLine + 1) {
                text = c.in;  // too long already, its end does not matter
            } else if (c.eof && !c.in.empty()) {
                text = std::move(c.in);  // the last line, without its end
                // A moved-from string has unspecified contents; it must be empty here, or the loop
                // could take the line again.
                c.in.clear();
            } else {
                return;
            }
        } else {
            text = c.in.substr(0, nl);
            c.in.erase(0, nl + 1);
        }
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.size() > maxCommandLine) {
            // Only the first 40 bytes are kept for the log. The connection ends after this answer,
            // since the rest of the line may still be on its way and would be read as commands.
            c.pending.answer(text.substr(0, 40) + "...",
                             {"ERR line longer than " + std::to_string(maxCommandLine) + " bytes"});
            c.closing = true;
            c.in.clear();
            return;
        }
        line(c, std::move(text), nowNs);
    }
}

// Sends until out is empty or the socket is full; what is left stays in out, and watch() then asks
// for EPOLLOUT. A failed send marks the client dead, and service() removes it.
void ControlServer::Impl::flush(Client& c)
{
    while (!c.out.empty() && !c.dead) {
        // MSG_NOSIGNAL: a client that has gone gives EPIPE here instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            c.dead = true;
        }
    }
}

// Leaves the client in the list with fd at -1; the caller has to erase it, as service() does right
// after.
void ControlServer::Impl::close(Client& c, const char* why)
{
    epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    c.fd = -1;
    say(c.name + ": " + why);
}

// One turn of the server: first the events, if readable says there are some, then the answers and
// timeouts of the clients, then the removals. With readable false the first part is skipped, which
// is how a deadline is served.
void ControlServer::service(std::int64_t nowNs, bool readable)
{
    Impl& s = *impl_;
    if (s.epoll < 0)
        return;
    epoll_event events[32];
    for (; readable;) {
        const int n = epoll_wait(s.epoll, events, 32, 0);
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t tag = events[i].data.u64;
            const int fd = static_cast<int>(tag & 0xFFFFFFFFu);
            if ((tag >> 32) != 0) {
                s.accept(fd, fd == s.tcpListener);
                continue;
            }
            // The descriptor is enough to find the client: clients are closed only at the end of
            // service(), so a number in this batch cannot have passed to another one meanwhile.
            for (Impl::Client& c : s.clients) {
                if (c.fd != fd)
                    continue;
                if ((events[i].events & EPOLLIN) != 0)
                    s.read(c);
                // With EPOLLIN set as well there may still be input from before the hang-up, so
                // read() decides. Without it nothing more is read, and the client goes at once.
                if ((events[i].events & (EPOLLHUP | EPOLLERR)) != 0 && (events[i].events & EPOLLIN) == 0)
                    c.dead = true;
                if ((events[i].events & EPOLLOUT) != 0)
                    s.flush(c);
                break;
            }
        }
        // Fewer than 32 events means that the batch held what was ready; a full one may have left
        // some for another wait.
        if (n < 32)
            break;
    }

    for (Impl::Client& c : s.clients) {
        if (c.dead)
            continue;
        s.takeLines(c, nowNs);
        for (PendingCommands::Answer& a : c.pending.due(nowNs)) {
            std::string joined;
            for (const std::string& l : a.lines)
                joined += l + "\n";
            c.out += joined;
            if (log) {
                // Needs at least one line in an answer. A get with three values has four lines,
                // the last being OK, and is logged as "3 values, OK".
                std::string summary = a.lines.back();
                if (a.lines.size() > 1)
                    summary = std::to_string(a.lines.size() - 1) + " values, " + summary;
                log(c.name + ": " + a.command + " -> " + summary);
            }
        }
        // Room again: lines that waited in the buffer go in now.
        s.takeLines(c, nowNs);
        // Measured before sending, on what was left from earlier turns plus the answers just
        // added. The client is closed in the loop below without getting the rest.
        if (c.out.size() > maxOutput) {
            c.dead = true;
            c.out.clear();
            s.say(c.name + ": dropped, it does not read its answers");
            continue;
        }
        // flush() before watch(): the events to watch depend on whether out is empty after
        // sending.
        s.flush(c);
        s.watch(c);
    }
    for (auto it = s.clients.begin(); it != s.clients.end();) {
        Impl::Client& c = *it;
        // A client that has sent its last line stays until its commands are answered, the answers
        // are sent and, after eof, the lines still in its buffer are taken. A dead one does not
        // wait for this.
        const bool done = c.pending.empty() && c.out.empty() && (c.closing || (c.eof && c.in.empty()));
        if (c.dead || done) {
            s.close(c, c.dead ? "gone" : "closed");
            // erase() gives the next client; it would be invalid after the erase, so it is not
            // advanced in this branch.
            it = s.clients.erase(it);
        } else {
            ++it;
        }
    }
}

// The earliest deadline among the clients, or -1 for none. A negative value from a client means it
// has none: -1, 500 and 300 give 300. The owner calls service() by then even if nothing is
// readable, so that timeouts are answered.
std::int64_t ControlServer::deadlineNs() const
{
    std::int64_t next = -1;
    for (const Impl::Client& c : impl_->clients) {
        const std::int64_t d = c.pending.deadlineNs();
        if (d >= 0 && (next < 0 || d < next))
            next = d;
    }
    return next;
}

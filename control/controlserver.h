// ControlServer: the command channel's listening sockets and clients.
//
// A Unix socket, on by default (socketPath): created mode 0600, or 0660 and
// the group given (its folder, when the server has to make it, 0700 or 0750
// and that group); a stale socket file is replaced only when it is a socket
// nobody listens on, else start() fails ("COM1 is served already by another
// rdsctl or psctl (socket ...)"): that is also what keeps a second instance
// off a port. A path that is something else than a socket is never touched.
// TCP only when asked (listen "ADDR:PORT", "PORT" alone on loopback), and
// only with a token file (its first line, at least 16 characters, a file
// nobody else may read): the client's first line must be AUTH <token>,
// compared in constant time; anything else is answered "ERR not authorised"
// and the connection closed (AUTH again later, or on the Unix socket, whose
// file mode is its authorisation, is answered OK). The channel is plain
// text: keep TCP on
// loopback or a network you trust. A client can never make the server open
// a path or run anything: the paths are the program's options.
//
// Limits: a line of at most maxCommandLine bytes (a longer one is answered
// ERR, in its turn, and the connection closed), at most maxClients clients
// (one more is answered "ERR too many clients" and closed), at most
// maxPending commands of a client in flight (its socket is not read
// meanwhile: TCP's own flow control holds the client), and at most maxOutput
// bytes of answers it has not read (it is dropped then). Everything is
// non-blocking: the server never stalls the link. A client that closes its
// sending side still gets its answers; its connection closes after them.
//
// Each client's commands are answered in order; several may be in flight
// (PendingCommands). The server runs in the UI's event loop: idleSource()
// names its one descriptor (an epoll set) for TIdleWait; service() does what
// is ready (accepts, reads, answers) and checks the sets in flight; call it
// on every pass of the loop's idle after the link ran (that is when the
// coder's acknowledgements are seen), when fd() is readable, and when
// deadlineNs() (a bound running out) has passed. Never from a link
// broadcast.
//
// Owns its sockets; the command set is not owned.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CommandSet;

struct ControlOptions {
    std::string socketPath;     // "" : no Unix socket
    std::string group;          // --control-group: the socket 0660 for this group
    std::string listen;         // --listen ADDR:PORT, "" : no TCP
    std::string tokenFile;      // --token-file: required with listen
};

class ControlServer {
public:
    static constexpr int maxClients = 16;
    static constexpr std::size_t maxPending = 64;
    static constexpr std::size_t maxOutput = 64 * 1024;

    explicit ControlServer(CommandSet& commands);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Opens what the options ask for; "" or why it cannot (nothing is left
    // open then).
    std::string start(const ControlOptions& options);
    // Closes every socket and removes the socket file it made.
    void stop();

    int fd() const;                 // for TIdleWait; -1 while stopped
    // Accepts, reads and answers what is ready, and answers the sets in
    // flight that are done. readable false: the loop's wait found the
    // descriptor quiet, so only the answers are looked at (no system call).
    void service(std::int64_t nowNs, bool readable = true);
    std::int64_t deadlineNs() const;  // -1: none

    // One line for the log for each answered command ("unix#2: PI=C201 ->
    // OK"), each client that comes or goes, and each refusal. Null: none.
    std::function<void(const std::string& line)> log;

    int clients() const;
    // The TCP address bound ("127.0.0.1:5000"; the port the system chose for
    // port 0), "" without TCP.
    std::string tcpAddress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The default socket path of a port: $XDG_RUNTIME_DIR/rdsctl/COM1.sock, or
// /run/rdsctl/COM1.sock when there is no XDG_RUNTIME_DIR (the service).
std::string defaultSocketPath(int com);

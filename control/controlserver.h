// ControlServer: the command channel's listening sockets and clients.
//
// A Unix socket, on by default (socketPath): created mode 0600, or 0660 and
// the group given; a stale socket file is replaced only when it is a socket
// nobody listens on, else start() fails ("COM1 is served already by another
// rdsctl (socket ...)"): that is also what keeps a second instance off a
// port. TCP only when asked (listen "ADDR:PORT", "PORT" alone on loopback),
// and only with a token file: the client's first line must be AUTH <token>,
// compared in constant time; anything else closes the connection. The
// channel is plain text: keep TCP on loopback or a network you trust.
//
// Limits: a line of at most maxCommandLine bytes (a longer one is answered
// ERR and the connection closed), at most maxClients clients, a bounded
// queue of answers a client (a client that does not read them is dropped).
// Everything is non-blocking: the server never stalls the link.
//
// Each client's commands are answered in order; several may be in flight.
// The server runs in the UI's event loop: idleSource() names its one
// descriptor (an epoll set) for TIdleWait, service() does what is ready
// (accepts, reads, answers) and checks the sets in flight, deadlineNs() is
// when it next needs service without input (a bound running out).
//
// Owns its sockets; the command set is not owned.
#pragma once
#include <cstdint>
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

    explicit ControlServer(CommandSet& commands);
    ~ControlServer();

    // Opens what the options ask for; "" or why it cannot (nothing is left
    // open then).
    std::string start(const ControlOptions& options);
    void stop();

    int fd() const;                 // for TIdleWait; -1 while stopped
    void service(std::int64_t nowNs);
    std::int64_t deadlineNs() const;  // -1: none
};

// The default socket path of a port: $XDG_RUNTIME_DIR/rdsctl/COM1.sock, or
// /run/rdsctl/COM1.sock when there is no XDG_RUNTIME_DIR (the service).
std::string defaultSocketPath(int com);

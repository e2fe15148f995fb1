// ControlClient: the client's side of the command channel, for rdsctl-cmd
// and the tests: a connection to the Unix socket or to TCP, non-blocking,
// and the answers taken apart from what the server sends.
//
// An answer is the lines up to and including "OK" or an "ERR ..." line; a
// get's "KEY=VALUE" lines come before its OK. The server may also send one
// unasked line and close: "ERR too many clients", "ERR not authorised".
//
// Owns its descriptor; nothing here blocks except connect() on TCP.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class ControlClient {
public:
    ControlClient() = default;
    ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    // "" or why not ("connect /run/rdsctl/COM1.sock: No such file or directory").
    std::string connectUnix(const std::string& path);
    // HOST:PORT, [HOST]:PORT.
    std::string connectTcp(const std::string& address);
    void close();
    int fd() const { return fd_; }

    // Takes what the server sent; answers() then holds every answer complete
    // so far (take them with takeAnswers()).
    void received(std::string_view bytes);
    std::vector<std::vector<std::string>> takeAnswers();

private:
    int fd_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::vector<std::vector<std::string>> answers_;
};

// The token of a token file: its first line without the blanks at its end;
// "" when it cannot be read (why then says so).
std::string readTokenFile(const std::string& path, std::string& why);

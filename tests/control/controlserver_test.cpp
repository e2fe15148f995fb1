// The control server over real sockets (a Unix socket in a temporary folder,
// TCP on 127.0.0.1), with the command set on the program's link over the
// simulated coder: the socket's rules, authorisation, the limits, and many
// clients at once.
#include "control/controlserver.h"

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "control/commandset.h"
#include "control/controlclient.h"
#include "link/commtask.h"
#include "tests/control/controllink.h"

namespace {

namespace fs = std::filesystem;
using Answers = std::vector<std::vector<std::string>>;

// A client of the test: what it still has to send, what came back.
struct TestClient {
    ControlClient connection;
    std::string out;
    Answers answers;
    bool closed = false;
    // With false, io() still sends but never calls recv, so answers pile up on the server's side
    // and closed stays as it is.
    bool reading = true;
    // When set, answers go here as they come instead of into answers.
    std::function<void(const std::vector<std::string>&)> onAnswer;
    std::size_t count = 0;

    void send(const std::string& lines) { out += lines; }
    void io()
    {
        if (connection.fd() < 0 || closed)
            return;
        // What the socket does not take now stays in out for the next io(), so a long batch goes
        // out in pieces, its order kept.
        while (!out.empty()) {
            const ssize_t n = ::send(connection.fd(), out.data(), out.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            out.erase(0, static_cast<std::size_t>(n));
        }
        if (!reading)
            return;
        char buffer[65536];
        for (;;) {
            const ssize_t n = recv(connection.fd(), buffer, sizeof buffer, 0);
            if (n > 0) {
                connection.received(std::string_view(buffer, static_cast<std::size_t>(n)));
                continue;
            }
            // Zero from recv means the server ended the connection; an error other than "nothing
            // there yet" counts as the end too. The answers are taken after the loop, so those
            // that came just before the end still arrive.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                closed = true;
            break;
        }
        for (auto& a : connection.takeAnswers()) {
            ++count;
            if (onAnswer)
                onAnswer(a);
            else
                answers.push_back(std::move(a));
        }
    }
};

class ControlServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/rdsctl-control-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        socketPath = dir + "/rdsctl/COM1.sock";
        server.log = [this](const std::string& line) { log.push_back(line); };
        ASSERT_TRUE(link.settle());
    }
    void TearDown() override
    {
        // The server stops while the link still runs, then finish() lets the coder take the
        // commands still queued; the folder goes last because the socket lies in it.
        server.stop();
        EXPECT_TRUE(link.finish());
        fs::remove_all(dir);
    }

    // In order: socket path, group, TCP address and token file; an empty one is left out.
    ControlOptions unixOnly() const { return {socketPath, "", "", ""}; }
    std::string tokenFile(const std::string& token, mode_t mode = 0600)
    {
        const std::string path = dir + "/token";
        std::ofstream(path) << token << "\n";
        chmod(path.c_str(), mode);
        return path;
    }

    std::unique_ptr<TestClient> connectUnix(const std::string& path = "")
    {
        auto c = std::make_unique<TestClient>();
        EXPECT_EQ(c->connection.connectUnix(path.empty() ? socketPath : path), "");
        return c;
    }
    std::unique_ptr<TestClient> connectTcp()
    {
        auto c = std::make_unique<TestClient>();
        EXPECT_EQ(c->connection.connectTcp(server.tcpAddress()), "");
        return c;
    }
    // Runs the link, the server and the clients until done() holds.
    bool pump(const std::vector<TestClient*>& clients, const std::function<bool()>& done,
              std::int64_t limitNs = 120'000'000'000)
    {
        // The work is done inside the callback, which link.run() calls before and after each
        // resume of commTask. Clients go first so that the server finds their lines, and again
        // after it so that done() sees answers given in the same turn. limitNs is the link's
        // simulated time, not real time.
        return link.run(
            [&] {
                for (TestClient* c : clients)
                    c->io();
                server.service(link.now());
                for (TestClient* c : clients)
                    c->io();
                return done();
            },
            limitNs);
    }
    bool answered(TestClient& c, std::size_t n)
    {
        // n counts all answers collected since the client connected, not new ones: after five, the
        // wait for one more is for 6. A closed connection ends the wait early, hence the second
        // check of the count.
        return pump({&c}, [&] { return c.answers.size() >= n || c.closed; }) && c.answers.size() >= n;
    }

    std::string dir, socketPath;
    // The order matters: commands points to link's read-back and server refers to commands, so
    // each must be built after, and destroyed before, what it uses.
    ControlLink link;
    CommandSet commands{nullptr, &link.readback};
    ControlServer server{commands};
    std::vector<std::string> log;
};

TEST_F(ControlServerTest, TheUnixSocketAnswersInOrderAndIsTheOwnersAlone)
{
    ASSERT_EQ(server.start(unixOnly()), "");
    struct stat st{};
    ASSERT_EQ(lstat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir + "/rdsctl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_GE(server.fd(), 0);

    auto c = connectUnix();
    // One send with both line ends, a lower-case name and a refused set in the middle. PI? answers
    // with the value set just before it, and the refused AMP=40952 does not stop the lines after
    // it.
    c->send("PI=C201\r\nPI?\nAMP=40952\nrt=Now playing: Bach\nRT?\n");
    ASSERT_TRUE(answered(*c, 5));
    EXPECT_EQ(c->answers, (Answers{{"OK"},
                                   {"PI=C201", "OK"},
                                   {"ERR Amplitude 40952: at most 4095"},
                                   {"OK"},
                                   {"RT=Now playing: Bach", "OK"}}));
    EXPECT_EQ(link.coder().state().pi, 0xC201);
    EXPECT_EQ(server.clients(), 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "unix#1: connected");
    EXPECT_NE(std::find(log.begin(), log.end(), "unix#1: AMP=40952 -> ERR Amplitude 40952: at most 4095"), log.end());

    // A client that is done sending still gets its answers, then the end.
    c->send("PI?\n");
    // io() must run before the shutdown, which ends the sending side: anything still in out could
    // not go afterwards. Receiving stays open, and the sixth answer arrives before the end.
    c->io();
    shutdown(c->connection.fd(), SHUT_WR);
    ASSERT_TRUE(pump({c.get()}, [&] { return c->closed; }));
    EXPECT_EQ(c->answers.size(), 6u);
    ASSERT_TRUE(pump({}, [&] { return server.clients() == 0; }));

    server.stop();
    EXPECT_FALSE(fs::exists(socketPath)) << "the socket file goes with the server";
    EXPECT_EQ(server.fd(), -1);
}

TEST_F(ControlServerTest, AStaleSocketIsReplacedAndALiveOneRefusesASecondServer)
{
    // A socket file nobody listens on: a server that died without its stop.
    fs::create_directories(dir + "/rdsctl");
    {
        // bind() creates the file and close() leaves it there. With no listen() and no open socket
        // behind it, a connection to it is refused, which is how it differs from a live server's.
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socketPath.c_str());
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(s);
    }
    ASSERT_TRUE(fs::exists(socketPath));
    ASSERT_EQ(server.start(unixOnly()), "");

    CommandSet otherCommands{nullptr, &link.readback};
    ControlServer second(otherCommands);
    EXPECT_EQ(second.start(unixOnly()),
              "COM1 is served already by another rdsctl or psctl (socket " + socketPath + ")");
    EXPECT_EQ(second.fd(), -1);
    // The refused server never owned the socket file, so its stop() must not remove it; the PI?
    // below shows that the first server still answers.
    second.stop();
    ASSERT_TRUE(fs::exists(socketPath)) << "the refused server leaves the live one's socket alone";
    auto c = connectUnix();
    c->send("PI?\n");
    ASSERT_TRUE(answered(*c, 1));

    // Anything but a socket is never touched.
    const std::string file = dir + "/plain";
    std::ofstream(file) << "keep me\n";
    EXPECT_EQ(second.start({file, "", "", ""}), file + " exists and is not a socket: not touched");
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(ControlServerTest, WithAGroupTheSocketIsTheGroupsToo)
{
    // The test's own group, because a process without privileges may give a file only to a group
    // it belongs to. The group then gets read and write on the socket, 0660, and read and search
    // on the folder, 0750; others get nothing.
    const group* g = getgrgid(getgid());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(server.start({socketPath, g->gr_name, "", ""}), "");
    struct stat st{};
    ASSERT_EQ(lstat(socketPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(st.st_gid, getgid());
    ASSERT_EQ(stat((dir + "/rdsctl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    server.stop();
    EXPECT_EQ(server.start({socketPath, "no-such-group-here", "", ""}), "no group 'no-such-group-here'");
}

TEST_F(ControlServerTest, TcpOnlyWithATokenAndOnlyForTheRightOne)
{
    // A refused start leaves the server able to start again: the same object goes through four
    // refusals, for one broken rule each, and then starts.
    EXPECT_EQ(server.start({"", "", "127.0.0.1:0", ""}), "--listen needs --token-file");
    EXPECT_EQ(server.start({"", "", "127.0.0.1:0", tokenFile("short")}),
              "token file " + dir + "/token: the token needs at least 16 characters");
    EXPECT_EQ(server.start({"", "", "127.0.0.1:0", tokenFile("0123456789abcdef0123", 0644)}),
              "token file " + dir + "/token is readable by others: chmod o-r");
    EXPECT_EQ(server.start({"", "", "nonsense", tokenFile("0123456789abcdef0123")}),
              "--listen nonsense: ADDR:PORT or PORT");
    ASSERT_EQ(server.start({"", "", "0", tokenFile("0123456789abcdef0123")}), "");
    EXPECT_EQ(server.tcpAddress().rfind("127.0.0.1:", 0), 0u) << "a port alone is on loopback";

    auto none = connectTcp();
    none->send("PI?\nPI?\n");
    ASSERT_TRUE(pump({none.get()}, [&] { return none->closed; }));
    EXPECT_EQ(none->answers, (Answers{{"ERR not authorised"}}));

    auto wrong = connectTcp();
    wrong->send("AUTH 0123456789abcdef0124\nPI?\n");
    ASSERT_TRUE(pump({wrong.get()}, [&] { return wrong->closed; }));
    EXPECT_EQ(wrong->answers, (Answers{{"ERR not authorised"}}));

    // The token without its last character, 19 of 20: a comparison over the length sent would let
    // it in.
    auto prefix = connectTcp();
    prefix->send("AUTH 0123456789abcdef012\n");
    ASSERT_TRUE(pump({prefix.get()}, [&] { return prefix->closed; }));
    EXPECT_EQ(prefix->answers, (Answers{{"ERR not authorised"}}));

    auto right = connectTcp();
    right->send("AUTH 0123456789abcdef0123\nPI?\nAUTH again\n");
    ASSERT_TRUE(answered(*right, 3));
    EXPECT_EQ(right->answers[0], (std::vector<std::string>{"OK"}));
    EXPECT_EQ(right->answers[1], (std::vector<std::string>{"PI=D3A1", "OK"}));
    EXPECT_FALSE(right->closed);
    // These 16 characters begin the right token and both wrong ones, so a refused attempt may not
    // be logged with its token either.
    for (const std::string& l : log)
        EXPECT_EQ(l.find("0123456789abcdef"), std::string::npos) << "the log never shows a token: " << l;
}

TEST_F(ControlServerTest, ALineTooLongIsAnsweredInItsTurnAndTheConnectionCloses)
{
    ASSERT_EQ(server.start(unixOnly()), "");
    auto c = connectUnix();
    // The set before it is answered first and the PI? after it not at all, so the refusal keeps
    // its place in the order and is the last answer.
    c->send("PI=C201\n" + std::string("RT=") + std::string(1022, 'x') + "\n");  // 1025 bytes
    c->send("PI?\n");
    ASSERT_TRUE(pump({c.get()}, [&] { return c->closed; }));
    EXPECT_EQ(c->answers, (Answers{{"OK"}, {"ERR line longer than 1024 bytes"}}));

    // 1024 bytes exactly is a line, also with a CR before its end.
    auto d = connectUnix();
    // Three bytes of RT= and 1021 more make 1024; the CR is not counted. The refusal names the
    // text's length, which shows that the line passed the line limit and reached the command.
    d->send("RT=" + std::string(1021, 'x') + "\r\n");
    ASSERT_TRUE(answered(*d, 1));
    EXPECT_EQ(d->answers[0], (std::vector<std::string>{"ERR RT: 1021 characters, at most 64"}));

    // A line without an end, longer than the limit, does not wait for one.
    auto e = connectUnix();
    e->send(std::string(5000, 'y'));
    ASSERT_TRUE(pump({e.get()}, [&] { return e->closed; }));
    EXPECT_EQ(e->answers, (Answers{{"ERR line longer than 1024 bytes"}}));
}

TEST_F(ControlServerTest, AtMostSixteenClients)
{
    ASSERT_EQ(server.start(unixOnly()), "");
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<TestClient*> all;
    // One client more than fit, each pumped before the next connects, so the last one is the
    // extra. For it the count is already at the maximum, so this wait proves nothing about it, and
    // its closing is awaited separately below.
    for (int i = 0; i < ControlServer::maxClients + 1; ++i) {
        clients.push_back(connectUnix());
        all.push_back(clients.back().get());
        ASSERT_TRUE(pump(all, [&] { return server.clients() == std::min(i + 1, ControlServer::maxClients); }));
    }
    TestClient& extra = *clients.back();
    ASSERT_TRUE(pump(all, [&] { return extra.closed; }));
    EXPECT_EQ(extra.answers, (Answers{{"ERR too many clients"}}));
    // One goes, and there is room again.
    clients.front()->connection.close();
    ASSERT_TRUE(pump(all, [&] { return server.clients() == ControlServer::maxClients - 1; }));
    auto late = connectUnix();
    late->send("PI?\n");
    ASSERT_TRUE(answered(*late, 1));
}

TEST_F(ControlServerTest, AClientThatDoesNotReadItsAnswersIsDropped)
{
    ASSERT_EQ(server.start(unixOnly()), "");
    auto c = connectUnix();
    c->reading = false;
    std::string many;
    // c sends but never reads, so once the socket's buffers are full the answers to these 4000
    // lines have nowhere to go, until the server gives the client up.
    for (int i = 0; i < 4000; ++i)
        many += "??\n";
    c->send(many);
    auto other = connectUnix();
    ASSERT_TRUE(pump({c.get(), other.get()}, [&] {
        return std::find(log.begin(), log.end(), "unix#1: dropped, it does not read its answers") != log.end();
    }));
    // The server went on serving the others all the while.
    other->send("PI?\n");
    ASSERT_TRUE(answered(*other, 1));
    EXPECT_EQ(server.clients(), 1);
}

long residentKib()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // The second number is in pages: with pages of 4096 bytes, 2500 of them are 10000 KiB. An
    // unreadable file gives 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(ControlServerTest, TenThousandCommandsFromSixteenClientsAtOnce)
{
    ASSERT_EQ(server.start(unixOnly()), "");
    // 625 lines from each of 16 clients make 10000: per client 375 radiotext sets, 125 gets and
    // 125 refused sets.
    constexpr int perClient = 625;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<TestClient*> all;
    // Each client sets its own radiotext again and again, with gets and a
    // refused set between: every command answered, in order, and the texts
    // of one client reach the coder in the order it sent them.
    for (int k = 0; k < ControlServer::maxClients; ++k) {
        clients.push_back(connectUnix());
        all.push_back(clients.back().get());
        std::string lines;
        for (int n = 0; n < perClient; ++n) {
            switch (n % 5) {
            case 0: case 1: case 3: lines += "RT=client " + std::to_string(k) + " text " + std::to_string(n) + "\n"; break;
            case 2: lines += "PI?\n"; break;
            default: lines += "AMP=99999\n"; break;
            }
        }
        clients.back()->send(lines);
    }
    // Checked as they come, so that the test keeps nothing that grows.
    bool allGood = true;
    for (int k = 0; k < ControlServer::maxClients; ++k) {
        TestClient& c = *clients[static_cast<std::size_t>(k)];
        c.onAnswer = [&c, &allGood, k](const std::vector<std::string>& lines) {
            // Answers carry no number, so the position among them tells which command one belongs
            // to, by the same n % 5 as when the lines were built. count already includes this
            // answer, hence the 1 taken off. A lost or doubled answer shifts those after it and
            // shows up as a mismatch.
            const std::size_t n = c.count - 1;
            bool good;
            if (n % 5 == 2)
                good = lines.size() == 2 && lines[0].rfind("PI=", 0) == 0 && lines[1] == "OK";
            else if (n % 5 == 4)
                good = lines == std::vector<std::string>{"ERR Amplitude 99999: at most 4095"};
            else
                good = lines == std::vector<std::string>{"OK"};
            if (!good && allGood) {
                ADD_FAILURE() << "client " << k << ", command " << n << ": " << lines.back();
                allGood = false;
            }
        };
    }
    // log would gain a line for each refused set, 2000 in all, and blur the memory figures.
    server.log = nullptr;
    std::map<int, int> last;
    int textFrames = 0;
    long startKib = 0, midKib = 0;
    std::size_t total = 0;
    ASSERT_TRUE(pump(all, [&] {
        total = 0;
        for (TestClient* c : all)
            total += c->count;
        if (startKib == 0 && total >= 1000)
            startKib = residentKib();
        if (midKib == 0 && total >= 5000)
            midKib = residentKib();
        // The radiotext frames: each client's texts in the order it sent them.
        for (const Bytes& f : link.takeCommands()) {
            if (f.size() < 2 || f[1] != 22)
                continue;
            ++textFrames;
            const std::string text(f.begin() + 2, f.end());
            int k = -1, n = -1;
            EXPECT_EQ(std::sscanf(text.c_str(), "client %d text %d", &k, &n), 2) << text;
            // Without this check last[k] would start at 0 and a client's first text, number 0,
            // would fail the comparison. Gaps pass, since only the order is tested: 0 then 3 is
            // fine, 3 then 1 is not.
            if (last.count(k) != 0) {
                EXPECT_GT(n, last[k]) << "client " << k << " went back";
            }
            last[k] = n;
        }
        return total == static_cast<std::size_t>(perClient) * ControlServer::maxClients;
    }, 3600'000'000'000));
    const long endKib = residentKib();
    EXPECT_TRUE(allGood);
    for (const auto& c : clients)
        EXPECT_EQ(c->count, static_cast<std::size_t>(perClient));
    EXPECT_GT(textFrames, 0);
    RecordProperty("text_frames", textFrames);
    RecordProperty("resident_kib_after_1000", static_cast<int>(startKib));
    RecordProperty("resident_kib_after_5000", static_cast<int>(midKib));
    RecordProperty("resident_kib_after_10000", static_cast<int>(endKib));
    std::printf("10000 commands: %d radiotext frames; resident %ld KiB after 1000, %ld after 5000, %ld after 10000\n",
                textFrames, startKib, midKib, endKib);
}

}  // namespace

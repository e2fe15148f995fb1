// rdsctl-cmd, the program, against a server in this test: what it prints
// and its exit status for every outcome, commands from its arguments and
// from standard input, the default socket, TCP with a token.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "control/commandset.h"
#include "control/controlserver.h"
#include "tests/control/controllink.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

class RdsctlCmdTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/rdsctl-cmd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_TRUE(link.settle());
    }
    void TearDown() override
    {
        server.stop();
        EXPECT_TRUE(link.finish());
        fs::remove_all(dir);
    }

    // Runs rdsctl-cmd with args (and input on its standard input, closed
    // after), serving the channel until it has ended.
    Outcome run(const std::vector<std::string>& args, const std::string& input = "", bool xdg = true)
    {
        int in[2], out[2], err[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            if (xdg)
                setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(RDSCTL_CMD)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(RDSCTL_CMD, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        (void)!write(in[1], input.data(), input.size());
        close(in[1]);
        fcntl(out[0], F_SETFL, O_NONBLOCK);
        fcntl(err[0], F_SETFL, O_NONBLOCK);
        Outcome r;
        auto drain = [](int fd, std::string& into) {
            char buffer[4096];
            ssize_t n;
            while ((n = read(fd, buffer, sizeof buffer)) > 0)
                into.append(buffer, static_cast<std::size_t>(n));
        };
        const auto started = std::chrono::steady_clock::now();
        link.run(
            [&] {
                server.service(link.now());
                drain(out[0], r.out);
                drain(err[0], r.err);
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                    return true;
                }
                if (std::chrono::steady_clock::now() - started > std::chrono::seconds(30)) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    return true;
                }
                // Real time for the program, as little as the link's time allows.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                return false;
            },
            36'000'000'000'000);
        drain(out[0], r.out);
        drain(err[0], r.err);
        close(out[0]);
        close(err[0]);
        return r;
    }

    std::string dir;
    ControlLink link;
    CommandSet commands{nullptr, &link.readback};
    ControlServer server{commands};
};

TEST_F(RdsctlCmdTest, ExitsZeroOnlyWhenEveryCommandGotOk)
{
    // The default socket under the client's $XDG_RUNTIME_DIR: COM1's.
    ASSERT_EQ(server.start({dir + "/rdsctl/COM1.sock", "", "", ""}), "");
    Outcome r = run({"PI=C201", "PI?"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OK\nPI=C201\nOK\n");
    EXPECT_EQ(link.coder().state().pi, 0xC201);

    r = run({"RT=Now playing: Bach", "AMP=40952", "RT?"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "OK\nERR Amplitude 40952: at most 4095\nRT=Now playing: Bach\nOK\n");

    // From standard input, blank lines skipped, a last line without its end.
    r = run({}, "PI=1234\n\nPI?\r\nTA=1\nTA?");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OK\nPI=1234\nOK\nOK\nTA=1\nOK\n");
}

TEST_F(RdsctlCmdTest, TwoWhenThereIsNoConnectionOrAWrongOption)
{
    Outcome r = run({"PI?"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("rdsctl-cmd: no rdsctl or psctl serves COM1: connect " + dir +
                              "/rdsctl/COM1.sock: No such file or directory; connect /run/rdsctl/COM1.sock: ",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(r.out, "");

    ASSERT_EQ(server.start({dir + "/rdsctl/COM2.sock", "", "", ""}), "");
    r = run({"--port", "2", "PI?"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = run({"--socket", dir + "/rdsctl/COM2.sock", "PI?"}, "", false);
    EXPECT_EQ(r.status, 0) << r.err;

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--port"}, {"--port", "x"}, {"--connect", "127.0.0.1:1"}, {"--token-file", "f"},
             {"--socket", "a", "--connect", "b:1", "--token-file", "f"}}) {
        r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("(see --help)"), std::string::npos) << r.err;
    }
}

TEST_F(RdsctlCmdTest, HelpAndVersionTouchNothing)
{
    Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: rdsctl-cmd [OPTION]... [COMMAND]...\n", 0), 0u);
    r = run({"--version", "PI?"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("rdsctl-cmd ", 0), 0u);
    EXPECT_EQ(r.out.back(), '\n');
}

TEST_F(RdsctlCmdTest, TcpWithTheToken)
{
    const std::string token = dir + "/token";
    std::ofstream(token) << "0123456789abcdef0123\n";
    fs::permissions(token, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(server.start({"", "", "127.0.0.1:0", token}), "");
    Outcome r = run({"--connect", server.tcpAddress(), "--token-file", token, "PI?"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "PI=D3A1\nOK\n");

    const std::string wrong = dir + "/wrong";
    std::ofstream(wrong) << "0123456789abcdef0124\n";
    r = run({"--connect", server.tcpAddress(), "--token-file", wrong, "PI?"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "rdsctl-cmd: ERR not authorised\n");
    EXPECT_EQ(r.out, "");
}

}  // namespace

// windowbytes: what rdsctl sends to its terminal per poll cycle, with all its
// windows open, against the built-in simulated coder (RDS_COM1=sim).
//
//   windowbytes full|changes start|editing SECONDS OUTFILE
//
// full: the coder reports its whole state in every cycle (every item marked
// changed before each poll), the worst case for the screen; changes: the
// coder's own habit, reporting what changed (the status once a second).
// start: the windows as the program starts them (the RDS status window in
// front); editing: the radio text window in front with the cursor in text A,
// as while the operator edits it. The program runs in a real terminal (windowbytes.sh starts it in tmux), waits a
// second for start-up, then counts for SECONDS: the bytes the process wrote
// (/proc/self/io wchar: the terminal alone, the coder being in-process) and
// the poll cycles. It then writes "cycles N", "bytes N", "cpu-ns N" and
// "wall-ns N" to OUTFILE and quits. Prints nothing, asserts nothing.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "coder/simattach.h"
#include "coder/simline.h"
#include "link/commnotice.h"
#include "rdsctl/commands.h"
#include "rdsctl/radiotextwindow.h"
#include "rdsctl/rdscontrolapp.h"
#include "tv/tconsts.h"
#include "tv/tdesktop.h"
#include "tv/tinputline.h"
#include "views/applicationlink.h"

namespace {

std::int64_t clockNs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::uint64_t bytesWritten()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

SimLine* line = nullptr;
bool fullReports = false;
std::uint64_t cycles = 0;

void countCycles(std::uint16_t command, void* info)
{
    if (command == cmCommState) {
        ++cycles;
        if (fullReports)
            for (std::size_t i = 0; i < reportCount; ++i)
                line->model().markChanged(static_cast<Report>(i));
    }
    broadcastToApplication(command, info);
}

class BenchApp : public RdsControlApp {
public:
    BenchApp(std::int64_t seconds, const char* out)
        : TProgInit(&RdsControlApp::initStatusLine, &RdsControlApp::initMenuBar, &RdsControlApp::initDeskTop),
          seconds_(seconds),
          out_(out)
    {
    }

    void idle() override
    {
        RdsControlApp::idle();
        const std::int64_t now = clockNs(CLOCK_MONOTONIC);
        if (startAt_ == 0)
            startAt_ = now + 1'000'000'000;  // start-up and the first full report stay out
        if (from_.wall == 0 && now >= startAt_)
            from_ = sample(now);
        if (from_.wall != 0 && !done_ && now >= from_.wall + seconds_ * 1'000'000'000) {
            done_ = true;
            const Sample to = sample(now);
            std::FILE* f = std::fopen(out_, "w");
            if (f != nullptr) {
                std::fprintf(f, "cycles %llu\nbytes %llu\ncpu-ns %lld\nwall-ns %lld\n",
                             static_cast<unsigned long long>(to.cycles - from_.cycles),
                             static_cast<unsigned long long>(to.bytes - from_.bytes),
                             static_cast<long long>(to.cpu - from_.cpu), static_cast<long long>(to.wall - from_.wall));
                std::fclose(f);
            }
            TEvent e;
            e.what = evCommand;
            e.message.command = cmQuit;
            e.message.infoPtr = nullptr;
            putEvent(e);
        }
    }

private:
    struct Sample {
        std::uint64_t cycles = 0, bytes = 0;
        std::int64_t cpu = 0, wall = 0;
    };
    static Sample sample(std::int64_t now)
    {
        return {cycles, bytesWritten(), clockNs(CLOCK_PROCESS_CPUTIME_ID), now};
    }

    std::int64_t seconds_;
    const char* out_;
    std::int64_t startAt_ = 0;
    Sample from_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || (std::strcmp(argv[1], "full") != 0 && std::strcmp(argv[1], "changes") != 0) ||
        (std::strcmp(argv[2], "start") != 0 && std::strcmp(argv[2], "editing") != 0)) {
        std::fprintf(stderr, "usage: windowbytes full|changes start|editing SECONDS OUTFILE (with RDS_COM1=sim)\n");
        return 2;
    }
    attachSimulatedCoders(CoderVariant::q47);
    line = simulatedCoder(1);
    if (line == nullptr) {
        std::fprintf(stderr, "windowbytes: RDS_COM1 must be \"sim\"\n");
        return 2;
    }
    fullReports = std::strcmp(argv[1], "full") == 0;
    commBroadcast = countCycles;
    TProgram::idleWaitHook = linkIdleWait;

    BenchApp app(std::atoll(argv[3]), argv[4]);
    if (std::strcmp(argv[2], "editing") == 0) {
        TEvent e;
        e.what = evCommand;
        e.message.command = cmShowRadioText;
        e.message.infoPtr = nullptr;
        app.handleEvent(e);
        if (auto* w = dynamic_cast<RadioTextWindow*>(TProgram::deskTop->current)) {
            w->textAInput->select();
            w->textAInput->selectAll(False);
        }
    }
    app.run();
    return 0;
}

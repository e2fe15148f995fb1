// linkbench: the communication task against the in-process simulated coder
// (SimLine, 9600 baud 8E2) in real time.
//
//   run 1: the task alone, resumed in a loop; between resumes the bench
//          sleeps on linkIdleWait() the way the terminal backend does (ppoll
//          on the descriptor until the deadline, at most 50 ms);
//   run 2: the task inside the real application loop (a TApplication whose
//          idle() resumes it, as the programs' do) on the in-memory backend,
//          whose drained wait sleeps the same way.
//
// Each run prints the cycles a second, the characters a cycle (both ways),
// the line-time limit of those characters at 1.25 ms each, the measured
// cycle, the errors, the process's CPU seconds per wall second and, last,
// `link efficiency: X` = limit / measured cycle. Measured from the second
// cycle's start to the last one's, so start-up and the first answer (the
// coder's whole state) stay out.
//
// Always uses the built-in coder (RDS_COM1 is set to "sim" here); no device
// is opened. Usage: linkbench [--seconds N] [--run 1|2|both]
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "coder/simattach.h"
#include "coder/simline.h"
#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/serialport.h"
#include "pc/platform.h"
#include "tv/backends/memorybackend.h"
#include "tv/tprogram.h"
#include "views/applicationlink.h"

namespace {

std::int64_t clockNs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
std::int64_t wallNs() { return clockNs(CLOCK_MONOTONIC); }
std::int64_t cpuNs() { return clockNs(CLOCK_PROCESS_CPUTIME_ID); }

SimLine* line = nullptr;

struct Meter {
    std::uint64_t cycles = 0;  // cmCommState broadcasts
    std::uint64_t errors = 0;
    std::int64_t firstAt = 0, lastAt = 0;
    std::uint64_t firstBytes = 0, lastBytes = 0;
    bool forward = false;  // pass the broadcasts on to the application
    const char* lastError = "";
};
Meter meter;

void measure(std::uint16_t command, void* info)
{
    if (command == cmCommState) {
        const std::int64_t now = wallNs();
        const std::uint64_t bytes = line->bytesFromPc() + line->bytesToPc();
        // From the second cycle on: the first answer is the whole state,
        // the steady cycles report only what changed.
        if (meter.cycles++ == 1) {
            meter.firstAt = now;
            meter.firstBytes = bytes;
        }
        meter.lastAt = now;
        meter.lastBytes = bytes;
    } else if (command == cmCommError) {
        ++meter.errors;
        meter.lastError = static_cast<const char*>(info);
    }
    if (meter.forward)
        broadcastToApplication(command, info);
}

// The loop's sleep, as the terminal backend does it: on the line's
// descriptor, until its deadline to the nanosecond, at most 50 ms.
void sleepOnLink()
{
    const TIdleWait w = linkIdleWait();
    std::int64_t ns = 50000000;
    if (w.deadlineNs >= 0)
        ns = std::min<std::int64_t>(ns, std::max<std::int64_t>(w.deadlineNs - wallNs(), 0));
    pollfd fd{w.count > 0 ? w.sources[0].fd : -1, POLLIN, 0};
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    if (::ppoll(&fd, w.count > 0 ? 1 : 0, &ts, nullptr) > 0 && w.sources[0].ready != nullptr)
        w.sources[0].ready();
}

struct Result {
    double seconds = 0;
    double cpuPerWall = 0;
};

void report(const char* title, const Result& r)
{
    std::printf("%s\n", title);
    const std::uint64_t cycles = meter.cycles > 2 ? meter.cycles - 2 : 0;
    if (cycles == 0) {
        std::printf("  no complete cycle (errors: %llu, last: \"%s\")\nlink efficiency: 0\n",
                    static_cast<unsigned long long>(meter.errors), meter.lastError);
        return;
    }
    const double span = static_cast<double>(meter.lastAt - meter.firstAt) / 1e9;
    const double bytesPerCycle = static_cast<double>(meter.lastBytes - meter.firstBytes) / static_cast<double>(cycles);
    const double limitMs = bytesPerCycle * static_cast<double>(SimLine::charTimeNs) / 1e6;
    const double cycleMs = span * 1000.0 / static_cast<double>(cycles);
    std::printf("  cycles a second: %.2f\n", static_cast<double>(cycles) / span);
    std::printf("  bytes a cycle: %.1f\n", bytesPerCycle);
    std::printf("  line-time limit: %.3f ms a cycle (1.25 ms a character)\n", limitMs);
    std::printf("  measured cycle: %.3f ms\n", cycleMs);
    std::printf("  errors: %llu%s%s%s\n", static_cast<unsigned long long>(meter.errors),
                meter.errors ? " (last: \"" : "", meter.errors ? meter.lastError : "", meter.errors ? "\")" : "");
    std::printf("  cpu: %.4f s per wall second\n", r.cpuPerWall);
    std::printf("link efficiency: %.4f\n", limitMs / cycleMs);
    std::fflush(stdout);
}

Result runAlone(double seconds)
{
    meter = Meter{};
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    CommTask task(port);
    commBroadcast = measure;
    const std::int64_t wall0 = wallNs();
    const std::int64_t cpu0 = cpuNs();
    const std::int64_t end = wall0 + static_cast<std::int64_t>(seconds * 1e9);
    while (wallNs() < end) {
        task.resume(1);
        sleepOnLink();
    }
    const Result r{seconds, static_cast<double>(cpuNs() - cpu0) / static_cast<double>(wallNs() - wall0)};
    commBroadcast = broadcastToApplication;
    return r;
}

class BenchApp : public TApplication {
public:
    explicit BenchApp(CommTask& t)
        : TProgInit(&TApplication::initStatusLine, &TApplication::initMenuBar, &TApplication::initDeskTop), task(t)
    {
    }
    void idle() override
    {
        TProgram::idle();
        task.resume(1);
    }
    CommTask& task;
};

Result runInApplication(double seconds)
{
    meter = Meter{};
    meter.forward = true;
    SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    CommTask task(port);
    commBroadcast = measure;
    Result r;
    {
        BenchApp app(task);
        TMemoryBackend* screen = TMemoryBackend::current();
        const std::int64_t wall0 = wallNs();
        const std::int64_t cpu0 = cpuNs();
        const std::int64_t end = wall0 + static_cast<std::int64_t>(seconds * 1e9);
        unsigned drains = 0;
        screen->onDrained = [&](TMemoryBackend& b) {
            if (wallNs() >= end) {
                b.pushCommand(cmQuit);
                return;
            }
            // An empty event now and then: the backend takes a long run of
            // waits without input for a stuck test.
            if (++drains % 1000 == 0) {
                TEvent nothing;
                nothing.what = evNothing;
                b.pushEvent(nothing);
            }
            sleepOnLink();
        };
        app.run();
        r = {seconds, static_cast<double>(cpuNs() - cpu0) / static_cast<double>(wallNs() - wall0)};
    }
    commBroadcast = broadcastToApplication;
    return r;
}

int usage(const char* error)
{
    if (error != nullptr)
        std::fprintf(stderr, "linkbench: %s\n", error);
    std::fprintf(error ? stderr : stdout,
                 "Usage: linkbench [--seconds N] [--run 1|2|both]\n"
                 "  --seconds N       length of each run (default 3)\n"
                 "  --run WHICH       1: the task alone; 2: in the application loop; both (default)\n");
    return error ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 3;
    bool run1 = true, run2 = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help")
            return usage(nullptr);
        if (a == "--seconds" && i + 1 < argc) {
            char* endp = nullptr;
            seconds = std::strtod(argv[++i], &endp);
            if (*endp != '\0' || !(seconds > 0 && seconds <= 3600))
                return usage("--seconds must be a number of seconds above 0");
        } else if (a == "--run" && i + 1 < argc) {
            const std::string w = argv[++i];
            run1 = w == "1" || w == "both";
            run2 = w == "2" || w == "both";
            if (!run1 && !run2)
                return usage("--run must be 1, 2 or both");
        } else {
            return usage(("unknown option or missing value: " + a).c_str());
        }
    }

    // The built-in coder on COM1, whatever the environment says; COM2 unused.
    setenv("RDS_COM1", "sim", 1);
    setenv("RDS_COM2", "sim", 1);
    attachSimulatedCoders(CoderVariant::q47);
    line = simulatedCoder(1);
    if (line == nullptr) {
        std::fprintf(stderr, "linkbench: the simulated coder could not be attached\n");
        return 1;
    }

    if (run1)
        report("run 1: communication task alone", runAlone(seconds));
    if (run2)
        report("run 2: in the application loop (in-memory UI)", runInApplication(seconds));
    return 0;
}

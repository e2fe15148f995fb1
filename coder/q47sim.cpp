// q47sim: the simulated RDS coder on a pseudo-terminal, for a program in
// another terminal (RDS_COM1=PATH rdsctl), for demos, training and the
// end-to-end tests.
//
// We own the pty's master; the program opens the slave as its serial device.
// We also keep a slave descriptor of our own open (and never read it): the
// master then never sees a hang-up when the program closes the device, so
// the program may end and start again while we keep serving. Ending q47sim
// closes the master, which the program sees as the cable pulled; a new
// q47sim on the same --link path is the cable plugged back in.
//
// Line pace (the default) times both directions as on a 9600 baud 8E2
// line: the PC's characters, which a pty hands over in one burst, count as
// complete 1.25 ms apart (the first one 1.25 ms after it came), and the
// answer's characters are complete 1.25 ms apart after the frame's end. So
// a program sees the cycle times of a real line. They go out in runs of up
// to sendRun characters, each run once its last character is complete: one
// wake-up and one write() a run instead of one a character, and no run
// longer than a small part of the program's 2-tick byte time-out.
//
// The loop sleeps in ppoll until the PC's bytes arrive or the model's next
// deadline (the end of the next answer run, its clock, the stats file): no
// busy waiting, no sleeps. Signals are blocked except
// inside ppoll, so none is lost between the checks.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coder/airnotes.h"
#include "coder/codermodel.h"
#include "coder/outputfile.h"
#include "coder/q47simair.h"
#include "coder/q47simoptions.h"

namespace {

volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t silenceToggles = 0;
volatile sig_atomic_t faultToggles = 0;

void onStop(int) { stopRequested = 1; }
void onToggle(int) { silenceToggles = silenceToggles + 1; }
void onFaultToggle(int) { faultToggles = faultToggles + 1; }

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int fail(const std::string& what)
{
    std::fprintf(stderr, "q47sim: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

// Opens the pty pair raw; the slave descriptor stays ours for good.
bool openPty(int& master, int& slave, std::string& slavePath, std::string& error)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) {
        error = "posix_openpt";
        return false;
    }
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        error = "grantpt/unlockpt";
        return false;
    }
    const char* name = ptsname(master);
    if (name == nullptr) {
        error = "ptsname";
        return false;
    }
    slavePath = name;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        error = "open " + slavePath;
        return false;
    }
    termios t{};
    if (tcgetattr(slave, &t) != 0) {
        error = "tcgetattr " + slavePath;
        return false;
    }
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(slave, TCSANOW, &t) != 0) {
        error = "tcsetattr " + slavePath;
        return false;
    }
    return true;
}

// Makes (or replaces) the symbolic link path -> target. Refuses to replace
// anything that is not a symbolic link.
bool makeLink(const std::string& path, const std::string& target, std::string& error)
{
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        errno = EEXIST;
        error = "--link " + path + ": exists and is not a symbolic link";
        return false;
    }
    const std::string temp = path + ".q47sim." + std::to_string(getpid());
    ::unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0) {
        error = "symlink " + temp;
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = "rename " + temp + " to " + path;
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Removes the link unless another q47sim has taken it over meanwhile.
void removeLink(const std::string& path, const std::string& target)
{
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return;
    buf[n] = '\0';
    if (target == buf)
        ::unlink(path.c_str());
}

// One line of the --commands file: the payload in hex, "00 07 00 03 41 42 00".
void logCommand(OutputFile& f, const std::vector<std::uint8_t>& payload)
{
    std::string line;
    line.reserve(3 * payload.size());
    char hex[4];
    for (std::size_t i = 0; i < payload.size(); ++i) {
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", payload[i]);
        line += hex;
    }
    line += '\n';
    f.write(line);  // at once: scripts read it while we run
}

// Writes text to path through a temporary file beside it, then renames it
// over path. The temporary name is made by mkstemp, which creates the file
// anew (O_EXCL) and so never follows a link planted under that name; the
// rename replaces a link at path itself, never its target. Returns "" or
// what failed.
std::string writeReplacing(const std::string& path, const std::string& text, mode_t mode)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return std::string("create a file beside it: ") + std::strerror(errno);
    ::fchmod(fd, mode);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            const std::string e = std::string("write: ") + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return e;
        }
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string e = std::string("rename: ") + std::strerror(errno);
        ::unlink(temp.c_str());
        return e;
    }
    return {};
}

// How the --fault faults went: what struck the PC, and how the link came
// back each time they were switched off (SIGUSR2). A recovery ends with the
// first poll that carries link state 1: the PC's cycle before it completed.
// Its polls are the ones answered between the switch and that poll; a PC
// that recovers within one cycle needs at most one.
struct FaultRecord {
    bool on = true;                    // the --fault faults strike
    std::uint32_t faultedExchanges = 0;  // exchanges with at least one fault
    std::uint32_t stops = 0;           // times they were switched off
    std::uint32_t recoveries = 0;      // of those, recovered since
    bool recovering = false;           // switched off, no state-1 poll yet
    std::int64_t offAt = 0;            // ns, when they were last switched off
    std::uint32_t pollsAtOff = 0;
    std::uint32_t lastPolls = 0, maxPolls = 0;
    std::int64_t lastMs = 0, maxMs = 0;
};

std::string statsText(const CoderModel& coder, bool silent, const FaultRecord& r)
{
    const CoderCounters& c = coder.counters();
    char buf[512];
    std::string t;
    std::snprintf(buf, sizeof buf,
                  "polls %u\npolls-link-state-1 %u\npolls-link-state-2 %u\nlink-state %u\n"
                  "commands %u\nbad-frames %u\nsilent %d\n",
                  c.polls, c.pollsState1, c.pollsState2, c.lastLinkState, c.commands, c.badFrames, silent ? 1 : 0);
    t += buf;
    std::uint32_t fired = 0;
    for (std::size_t i = 0; i < faultCount; ++i) {
        std::snprintf(buf, sizeof buf, "fault-%s %u\n", faultNames[i], c.faults[i]);
        t += buf;
        fired += c.faults[i];
    }
    std::snprintf(buf, sizeof buf,
                  "faults %u\nfaulted-exchanges %u\nfaults-on %d\nfault-stops %u\nrecoveries %u\n"
                  "recovering %d\nrecovery-polls-last %u\nrecovery-polls-max %u\n"
                  "recovery-ms-last %lld\nrecovery-ms-max %lld\n",
                  fired, r.faultedExchanges, r.on ? 1 : 0, r.stops, r.recoveries, r.recovering ? 1 : 0, r.lastPolls,
                  r.maxPolls, static_cast<long long>(r.lastMs), static_cast<long long>(r.maxMs));
    t += buf;
    return t;
}

// What the coder changed on the way to the air (coder/airnotes.h).
std::string notesText(const AirNotes& n)
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "clock-set %d\nltd-clamped %d\naf-cut %zu\nta-without-tp %d\nchars-not-in-rds-table %zu\n",
                  n.clockSet ? 1 : 0, n.ltdClamped() ? 1 : 0, n.afCut, n.taWithoutTp ? 1 : 0, n.charsLacking);
    return buf;
}

// What the stats file shows; it is rewritten when this changes.
struct StatsKey {
    std::uint32_t polls, pollsState1, commands, badFrames, faultedExchanges, stops, recoveries;
    std::uint16_t linkState;
    bool silent, faultsOn;
    AirNotes notes;
    std::uint64_t dropped;  // by every output, the stats file's own failed writes too
    int failures;
    bool operator==(const StatsKey&) const = default;
};

std::uint32_t faultsFired(const CoderModel& coder)
{
    std::uint32_t n = 0;
    for (std::uint32_t f : coder.counters().faults)
        n += f;
    return n;
}

class Server {
public:
    Server(const Q47SimOptions& o, int master, OutputFile& commandLog, AirOutputs& air)
        : options_(o), master_(master), coder_(o.variant, o.seed), air_(air), commandLog_(commandLog)
    {
        air_.attach(coder_.onAir());
        coder_.alwaysReported = o.alwaysReported;
        for (const auto& [fault, rate] : o.faults)
            rates_[static_cast<std::size_t>(fault)] = rate;
        applyRates();
        noteChanges();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        statsMode_ = 0666 & ~mask;
    }

    // Writes the stats file; "" or what failed. Told on standard error
    // once; counted in the file when a later write gets through.
    std::string writeStats();
    int run();

private:
    // When the front answer byte goes out: in line pace once it would be
    // complete on a 9600 baud line, else as soon as it may.
    std::int64_t sendAt() const
    {
        const auto notBefore = static_cast<std::int64_t>(coder_.output().front().notBefore);
        if (options_.fastPace)
            return notBefore;
        return std::max(notBefore, lastSentAt_) + static_cast<std::int64_t>(CoderModel::charTimeNs);
    }
    // When the run that the front byte opens is complete: sendRun characters
    // on, or before a pause in the answer, or at its end.
    std::int64_t runDoneAt() const
    {
        if (options_.fastPace)
            return sendAt();
        const auto charNs = static_cast<std::int64_t>(CoderModel::charTimeNs);
        std::int64_t at = sendAt();
        const std::deque<OutByte>& out = coder_.output();
        for (std::size_t i = 1; i < out.size() && i < sendRun; ++i) {
            const auto notBefore = static_cast<std::int64_t>(out[i].notBefore);
            if (notBefore > at)
                break;
            at += charNs;
        }
        return at;
    }
    static constexpr std::size_t sendRun = 16;  // 20 ms of line time
    static constexpr std::int64_t statsGraceNs = 100'000'000;
    void sendDue(std::int64_t now);
    void readInput(std::int64_t now);
    void toggleSilence();
    void toggleFaults(std::int64_t now);
    void applyRates();
    void afterByte(std::uint32_t faultsBefore, std::uint32_t pollsBefore, std::int64_t now);
    void noteChanges();
    StatsKey key() const;

    const Q47SimOptions& options_;
    int master_;
    CoderModel coder_;
    AirOutputs& air_;
    std::array<double, faultCount> rates_{};  // the --fault rates
    bool silent_ = false;
    FaultRecord record_;
    std::int64_t lastSentAt_ = 0;
    std::int64_t lastInAt_ = 0;   // when the PC's latest character was complete on the line
    std::int64_t modelTime_ = 0;  // the latest time given to the model
    std::int64_t masterQuietUntil_ = 0;  // after a hang-up: don't poll the master until then
    StatsKey statsWritten_{};
    bool statsEverWritten_ = false;
    std::int64_t statsAt_ = 0;
    OutputFile& commandLog_;             // --commands, if open
    std::uint32_t commandsLogged_ = 0;
    AirNotes notes_;
    std::uint32_t notesAtCommand_ = 0;   // the command count the notes were made at
    mode_t statsMode_ = 0644;
    std::uint32_t statsFailed_ = 0;      // stats writes that failed
};

StatsKey Server::key() const
{
    const CoderCounters& c = coder_.counters();
    const FaultRecord& r = record_;
    StatsKey k{c.polls, c.pollsState1, c.commands, c.badFrames, r.faultedExchanges, r.stops, r.recoveries,
               c.lastLinkState, silent_, r.on, notes_, 0, 0};
    k.dropped = air_.dropped() + commandLog_.dropped() + statsFailed_;
    k.failures = air_.failures() + !commandLog_.failure().empty();
    return k;
}

// The notes follow the commands, which change what goes on the air; the
// receiver view shows them.
void Server::noteChanges()
{
    notesAtCommand_ = coder_.counters().commands;
    notes_ = airNotesOf(coder_.state(), options_.variant);
    air_.setNote(notes_.text());
}

std::string Server::writeStats()
{
    std::string text = statsText(coder_, silent_, record_) + notesText(notes_) + air_.statsLines();
    if (commandLog_.isOpen())
        text += outputStatsLines("commands", commandLog_);
    text += "stats-failed " + std::to_string(statsFailed_) + "\n";
    const std::string e = writeReplacing(options_.stats, text, statsMode_);
    if (!e.empty() && statsFailed_++ == 0)
        std::fprintf(stderr, "q47sim: --stats %s: %s\n", options_.stats.c_str(), e.c_str());
    return e;
}

// The model's rates: the --fault ones while they are on, silence for good
// while the cable is pulled.
void Server::applyRates()
{
    for (std::size_t i = 0; i < faultCount; ++i)
        coder_.faults().setRate(static_cast<Fault>(i), record_.on ? rates_[i] : 0.0);
    if (silent_)
        coder_.faults().setRate(Fault::silence, 1.0);
}

void Server::toggleSilence()
{
    silent_ = !silent_;
    applyRates();
    std::fprintf(stderr, "q47sim: %s\n", silent_ ? "silent (cable pulled)" : "answering again");
}

void Server::toggleFaults(std::int64_t now)
{
    record_.on = !record_.on;
    if (!record_.on) {
        ++record_.stops;
        record_.recovering = true;
        record_.offAt = now;
        record_.pollsAtOff = coder_.counters().polls;
    } else {
        record_.recovering = false;  // struck again before it was back
    }
    applyRates();
    std::fprintf(stderr, "q47sim: %s\n", record_.on ? "faults on" : "faults off");
}

// After each byte from the PC: an exchange that a fault struck, and the end
// of a recovery.
void Server::afterByte(std::uint32_t faultsBefore, std::uint32_t pollsBefore, std::int64_t now)
{
    if (faultsFired(coder_) != faultsBefore)
        ++record_.faultedExchanges;
    const CoderCounters& c = coder_.counters();
    if (c.polls == pollsBefore || !record_.recovering || c.lastLinkState != 1)
        return;
    record_.recovering = false;
    ++record_.recoveries;
    record_.lastPolls = c.polls - record_.pollsAtOff - 1;
    record_.lastMs = (now - record_.offAt) / 1'000'000;
    record_.maxPolls = std::max(record_.maxPolls, record_.lastPolls);
    record_.maxMs = std::max(record_.maxMs, record_.lastMs);
}

void Server::sendDue(std::int64_t now)
{
    std::uint8_t out[512];
    std::size_t n = 0;
    while (coder_.hasOutput() && n < sizeof out && sendAt() <= now) {
        const std::int64_t at = sendAt();
        OutByte b = coder_.popOutput();
        // A pty carries no parity and no framing: a byte the model marks as
        // damaged on the line goes out damaged in its bits instead.
        if (b.lineStatus != 0)
            b.value ^= 0x5A;
        out[n++] = b.value;
        lastSentAt_ = at;
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(master_, out + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        break;  // nobody reads (buffer full) or no slave: the bytes are lost, as on a line
    }
}

void Server::readInput(std::int64_t now)
{
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                // A pty hands over the PC's frame at once; on the line it
                // takes 1.25 ms a character, and the answer follows its end.
                std::int64_t at = now;
                if (!options_.fastPace)
                    at = std::max(now, lastInAt_) + static_cast<std::int64_t>(CoderModel::charTimeNs);
                lastInAt_ = at;
                modelTime_ = std::max(modelTime_, at);
                const std::uint32_t faultsBefore = faultsFired(coder_);
                const std::uint32_t pollsBefore = coder_.counters().polls;
                coder_.receive(buf[i], static_cast<std::uint64_t>(modelTime_));
                afterByte(faultsBefore, pollsBefore, now);
                if (coder_.counters().commands != commandsLogged_) {
                    commandsLogged_ = coder_.counters().commands;
                    if (commandLog_.isOpen())
                        logCommand(commandLog_, coder_.lastCommand());
                }
            }
            if (static_cast<std::size_t>(n) < sizeof buf)
                return;  // all there was: what comes later wakes the loop again
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;  // EAGAIN: all read; EIO: no slave open (cannot happen while we hold one)
    }
}

int Server::run()
{
    sigset_t waitMask;
    sigprocmask(SIG_SETMASK, nullptr, &waitMask);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2})
        sigdelset(&waitMask, s);

    while (!stopRequested) {
        const std::int64_t now = monotonicNs();
        while (silenceToggles > 0) {
            silenceToggles = silenceToggles - 1;
            toggleSilence();
        }
        while (faultToggles > 0) {
            faultToggles = faultToggles - 1;
            toggleFaults(now);
        }
        modelTime_ = std::max(modelTime_, now);  // the model's clock never goes back
        coder_.tick(static_cast<std::uint64_t>(modelTime_));
        if (coder_.counters().commands != notesAtCommand_)
            noteChanges();
        air_.refresh(static_cast<std::uint64_t>(modelTime_));
        commandLog_.flush();
        sendDue(now);

        if (!options_.stats.empty() && now >= statsAt_) {
            const StatsKey k = key();
            if (!statsEverWritten_ || !(k == statsWritten_)) {
                writeStats();
                statsWritten_ = k;
                statsEverWritten_ = true;
                statsAt_ = now + 250'000'000;  // at most 4 writes a second: a file costs more than a poll
            }
        }

        std::int64_t next = static_cast<std::int64_t>(coder_.nextTickAt());
        if (air_.active())  // each group goes out as it begins
            next = std::min(next, static_cast<std::int64_t>(coder_.onAir().nextGroupAt()));
        if (coder_.hasOutput())
            next = std::min(next, runDoneAt());
        // Changed stats go out at a wake that comes anyway (while the PC
        // polls, two a cycle); only when none comes do they get one of their own.
        if (!options_.stats.empty() && !(key() == statsWritten_))
            next = std::min(next, statsAt_ + statsGraceNs);
        const bool watchMaster = now >= masterQuietUntil_;
        if (!watchMaster)
            next = std::min(next, masterQuietUntil_);
        const std::int64_t left = std::max<std::int64_t>(next - now, 0);
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        pollfd pfd{master_, POLLIN, 0};
        const int r = ::ppoll(&pfd, watchMaster ? 1 : 0, &ts, &waitMask);
        if (r > 0 && (pfd.revents & POLLIN))
            readInput(monotonicNs());
        else if (r > 0 && (pfd.revents & (POLLHUP | POLLERR)))
            masterQuietUntil_ = monotonicNs() + 100'000'000;  // no slave: look again in 100 ms
    }
    if (!options_.stats.empty())
        writeStats();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Q47SimOptions options;
    const std::string error = parseQ47SimOptions(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "q47sim: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(q47simUsage(), stdout);
        return 0;
    }

    // Block the signals we act on; ppoll lets them in while it sleeps.
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2})
        sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    struct sigaction sa{};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &sa, nullptr);
    sa.sa_handler = onToggle;
    sigaction(SIGUSR1, &sa, nullptr);
    sa.sa_handler = onFaultToggle;
    sigaction(SIGUSR2, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes a write to --stats, --commands or an output
    // fail (EFBIG) instead of killing the coder.
    signal(SIGXFSZ, SIG_IGN);

    // A file-size limit makes a write fail with EFBIG instead of killing us:
    // the output that hit it says so and the coder goes on.
    signal(SIGXFSZ, SIG_IGN);

    int master = -1;
    int slave = -1;
    std::string slavePath;
    std::string what;
    if (!openPty(master, slave, slavePath, what))
        return fail(what);

    // Every output is opened, and the stats file written once, before the
    // link is made: one that cannot be had ends q47sim with no link left.
    OutputFile commandLog;
    if (!options.commands.empty()) {
        if (const std::string e = commandLog.open(options.commands, "q47sim: --commands " + options.commands);
            !e.empty()) {
            std::fprintf(stderr, "q47sim: --commands: %s\n", e.c_str());
            return 1;
        }
    }
    AirOutputs air;
    if (const std::string e = air.open(options, "q47sim on " + slavePath + " - receiver"); !e.empty()) {
        std::fprintf(stderr, "q47sim: %s\n", e.c_str());
        return 1;
    }
    Server server(options, master, commandLog, air);
    if (!options.stats.empty() && !server.writeStats().empty())
        return 1;  // said why

    if (!options.link.empty() && !makeLink(options.link, slavePath, what))
        return fail(what);
    std::fprintf(options.stdoutTaken() ? stderr : stdout, "%s\n", slavePath.c_str());
    std::fflush(stdout);

    const int status = server.run();
    air.finish();
    commandLog.close();
    if (!options.link.empty())
        removeLink(options.link, slavePath);
    ::close(slave);
    ::close(master);
    return status;
}

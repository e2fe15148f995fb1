// Q47SimServer; see q47simserver.h.
#include "coder/q47simserver.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <vector>

#include "coder/q47simsignals.h"

namespace {

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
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

}  // namespace

Q47SimServer::Q47SimServer(const Q47SimOptions& o, int master, OutputFile& commandLog, AirOutputs& air)
    : options_(o), master_(master), coder_(o.variant, o.seed), air_(air), stats_(o.stats), commandLog_(commandLog)
{
    air_.attach(coder_.onAir());
    coder_.alwaysReported = o.alwaysReported;
    for (const auto& [fault, rate] : o.faults)
        rates_[static_cast<std::size_t>(fault)] = rate;
    applyRates();
    noteChanges();
}

// When the front answer byte goes out: in line pace once it would be
// complete on a 9600 baud line, else as soon as it may.
std::int64_t Q47SimServer::sendAt() const
{
    const auto notBefore = static_cast<std::int64_t>(coder_.output().front().notBefore);
    if (options_.fastPace)
        return notBefore;
    return std::max(notBefore, lastSentAt_) + static_cast<std::int64_t>(CoderModel::charTimeNs);
}

// When the run that the front byte opens is complete: sendRun characters
// on, or before a pause in the answer, or at its end.
std::int64_t Q47SimServer::runDoneAt() const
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

StatsKey Q47SimServer::key() const
{
    const CoderCounters& c = coder_.counters();
    const FaultRecord& r = record_;
    StatsKey k{c.polls, c.pollsState1, c.commands, c.badFrames, r.faultedExchanges, r.stops, r.recoveries,
               c.lastLinkState, silent_, r.on, notes_, 0, 0};
    k.dropped = air_.dropped() + commandLog_.dropped() + stats_.failed();
    k.failures = air_.failures() + !commandLog_.failure().empty();
    return k;
}

// The notes follow the commands, which change what goes on the air; the
// receiver view shows them.
void Q47SimServer::noteChanges()
{
    notesAtCommand_ = coder_.counters().commands;
    notes_ = airNotesOf(coder_.state(), options_.variant);
    air_.setNote(notes_.text());
}

std::string Q47SimServer::writeStats()
{
    if (!stats_.enabled())
        return {};
    std::string text = coderStatsLines(coder_, silent_) + record_.statsLines() + airNotesStatsLines(notes_) +
                       air_.statsLines();
    if (commandLog_.isOpen())
        text += outputStatsLines("commands", commandLog_);
    return stats_.write(text);
}

// The model's rates: the --fault ones while they are on, silence for good
// while the cable is pulled.
void Q47SimServer::applyRates()
{
    for (std::size_t i = 0; i < faultCount; ++i)
        coder_.faults().setRate(static_cast<Fault>(i), record_.on ? rates_[i] : 0.0);
    if (silent_)
        coder_.faults().setRate(Fault::silence, 1.0);
}

void Q47SimServer::toggleSilence()
{
    silent_ = !silent_;
    applyRates();
    std::fprintf(stderr, "q47sim: %s\n", silent_ ? "silent (cable pulled)" : "answering again");
}

void Q47SimServer::toggleFaults(std::int64_t now)
{
    record_.toggle(now, coder_.counters().polls);
    applyRates();
    std::fprintf(stderr, "q47sim: %s\n", record_.on ? "faults on" : "faults off");
}

void Q47SimServer::sendDue(std::int64_t now)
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

// One byte from the PC, read at now.
void Q47SimServer::receive(std::uint8_t byte, std::int64_t now)
{
    // A pty hands over the PC's frame at once; on the line it takes 1.25 ms
    // a character, and the answer follows its end.
    std::int64_t at = now;
    if (!options_.fastPace)
        at = std::max(now, lastInAt_) + static_cast<std::int64_t>(CoderModel::charTimeNs);
    lastInAt_ = at;
    modelTime_ = std::max(modelTime_, at);
    const std::uint32_t faultsBefore = faultsFired(coder_);
    const std::uint32_t pollsBefore = coder_.counters().polls;
    coder_.receive(byte, static_cast<std::uint64_t>(modelTime_));
    record_.afterByte(faultsFired(coder_) != faultsBefore, pollsBefore, coder_.counters(), now);
    if (coder_.counters().commands != commandsLogged_) {
        commandsLogged_ = coder_.counters().commands;
        if (commandLog_.isOpen())
            logCommand(commandLog_, coder_.lastCommand());
    }
}

void Q47SimServer::readInput(std::int64_t now)
{
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                receive(buf[i], now);
            if (static_cast<std::size_t>(n) < sizeof buf)
                return;  // all there was: what comes later wakes the loop again
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;  // EAGAIN: all read; EIO: no slave open (cannot happen while we hold one)
    }
}

void Q47SimServer::takeSignals(std::int64_t now)
{
    while (Q47SimSignals::takeSilenceToggle())
        toggleSilence();
    while (Q47SimSignals::takeFaultToggle())
        toggleFaults(now);
}

// What is due at now: the model's clock, the notes, the outputs, the
// answer's next run, the stats file.
void Q47SimServer::step(std::int64_t now)
{
    modelTime_ = std::max(modelTime_, now);  // the model's clock never goes back
    coder_.tick(static_cast<std::uint64_t>(modelTime_));
    if (coder_.counters().commands != notesAtCommand_)
        noteChanges();
    air_.refresh(static_cast<std::uint64_t>(modelTime_));
    commandLog_.flush();
    sendDue(now);
    if (stats_.enabled()) {
        const StatsKey k = key();
        if (stats_.due(now, k)) {
            writeStats();
            stats_.wrote(now, k);
        }
    }
}

std::int64_t Q47SimServer::nextWakeAt(std::int64_t now) const
{
    std::int64_t next = static_cast<std::int64_t>(coder_.nextTickAt());
    if (air_.active())  // each group goes out as it begins
        next = std::min(next, static_cast<std::int64_t>(coder_.onAir().nextGroupAt()));
    if (coder_.hasOutput())
        next = std::min(next, runDoneAt());
    if (stats_.enabled())
        next = std::min(next, stats_.wakeAt(key()));
    if (now < masterQuietUntil_)
        next = std::min(next, masterQuietUntil_);
    return next;
}

int Q47SimServer::run()
{
    const sigset_t waitMask = Q47SimSignals::waitMask();
    while (!Q47SimSignals::stopRequested()) {
        const std::int64_t now = monotonicNs();
        takeSignals(now);
        step(now);

        const std::int64_t left = std::max<std::int64_t>(nextWakeAt(now) - now, 0);
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        const bool watchMaster = now >= masterQuietUntil_;
        pollfd pfd{master_, POLLIN, 0};
        const int r = ::ppoll(&pfd, watchMaster ? 1 : 0, &ts, &waitMask);
        if (r > 0 && (pfd.revents & POLLIN))
            readInput(monotonicNs());
        else if (r > 0 && (pfd.revents & (POLLHUP | POLLERR)))
            masterQuietUntil_ = monotonicNs() + 100'000'000;  // no slave: look again in 100 ms
    }
    writeStats();
    return 0;
}

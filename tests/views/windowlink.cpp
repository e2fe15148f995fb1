#include "tests/views/windowlink.h"

#include <cstdio>
#include <cstdlib>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "pc/platform.h"
#include "tv/backends/memorybackend.h"
#include "tv/tprogram.h"
#include "views/applicationlink.h"

namespace {

WindowLink* live = nullptr;
// The link's clock never goes back, from one test to the next: a wait that a
// test left running ends by the next test's time.
std::int64_t resumeAt = 5'000'000'000;

}  // namespace

WindowLink::WindowLink() : clock_(std::make_unique<pc::TestClock>(resumeAt, 0)), sim_(CoderVariant::q47, 7)
{
    if (live != nullptr) {
        std::fprintf(stderr, "WindowLink: one at a time\n");
        std::abort();
    }
    live = this;
    // Whatever the task was doing, its first poll with this coder gets the
    // coder's whole state.
    for (std::size_t i = 0; i < reportCount; ++i)
        sim_.model().markChanged(static_cast<Report>(i));
    commBroadcast = &WindowLink::record;
    pc::attachLine(1, this);
}

WindowLink::~WindowLink()
{
    pc::attachLine(1, nullptr);
    commBroadcast = broadcastToApplication;
    if (TMemoryBackend* be = TMemoryBackend::current())
        be->onDrained = nullptr;
    resumeAt = clock_->now() + 1'000'000'000;
    live = nullptr;
}

void WindowLink::record(std::uint16_t command, void* info)
{
    if (live != nullptr) {
        if (command == cmCommState) {
            ++live->cycles_;
            live->linkStates.push_back(static_cast<const CommNotice*>(info)->code);
        } else if (command == cmCommError) {
            live->errors.push_back(static_cast<const char*>(info));
        }
        if (live->onBroadcast)
            live->onBroadcast(command, info);
    }
    broadcastToApplication(command, info);
}

void WindowLink::setModemControl(bool dtr, bool rts)
{
    sim_.setModemControl(dtr, rts);
    // Every frame begins with the PC taking the line: whatever came before
    // (the tail of a frame a previous test's line was sent) is not a frame.
    if (rts && !rts_)
        pending_.clear();
    rts_ = rts;
}

void WindowLink::transmit(std::uint8_t byte)
{
    sim_.transmit(byte);
    // A frame is NOT L, L, the header check, L payload bytes, the frame check.
    pending_.push_back(byte);
    if (pending_.size() >= 4) {
        const std::size_t length = static_cast<std::size_t>(pending_[2] << 8 | pending_[3]);
        if (pending_.size() == 14 + length) {
            Bytes payload(pending_.begin() + 9, pending_.begin() + 9 + static_cast<std::ptrdiff_t>(length));
            const bool poll = length == 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 0 &&
                              (payload[3] == 1 || payload[3] == 2);
            frames_.push_back({std::move(payload), poll});
            pending_.clear();
        }
    }
}

bool WindowLink::run(TProgram& app, const std::function<bool()>& done, std::int64_t limitNs)
{
    TMemoryBackend* be = TMemoryBackend::current();
    // With no input left the loop idles on: an empty event keeps the backend
    // from ending the run.
    be->onDrained = [](TMemoryBackend& m) { m.pushEvent(TEvent{}); };
    const std::int64_t end = clock_->now() + limitNs;
    while (clock_->now() < end) {
        if (done())
            return true;
        const int waits = be->waitCount();
        TEvent e;
        app.getEvent(e);
        if (e.what != evNothing) {
            app.handleEvent(e);
            if (e.what != evNothing)
                app.eventError(e);
        }
        // A pass that found no input idled and then slept: until the line's
        // next event. Input is handled in no time, as a terminal's is.
        if (be->waitCount() != waits) {
            const pc::TIdleWaitInfo w = pc::idleWait();
            if (w.deadlineNs > clock_->now())
                clock_->set(w.deadlineNs);
        }
    }
    return done();
}

bool WindowLink::runCycles(TProgram& app, int n)
{
    const int target = cycles_ + n;
    return run(app, [&] { return cycles_ >= target; });
}

bool WindowLink::settle(TProgram& app)
{
    int completed = 0;
    std::size_t seen = linkStates.size();
    const bool settled = run(app, [&] {
        for (; seen < linkStates.size(); ++seen)
            completed += linkStates[seen] == 1;
        return completed >= 2;
    });
    // From here on the test's own cycles count.
    linkStates.clear();
    errors.clear();
    takeCommands();
    return settled;
}

bool WindowLink::finish(TProgram& app)
{
    // The test's hook may refer to what the test body has left behind.
    onBroadcast = nullptr;
    coder().faults().clear();
    if (!run(app, [] { return commTask.queueHead() == nullptr; }))
        return false;
    return runCycles(app, 1);
}

std::vector<Bytes> WindowLink::commands(TProgram& app, std::size_t n)
{
    std::vector<Bytes> got;
    run(app, [&] {
        for (Bytes& c : takeCommands())
            got.push_back(std::move(c));
        return got.size() >= n;
    });
    return got;
}

std::vector<Bytes> WindowLink::takeCommands()
{
    std::vector<Bytes> commands;
    for (; taken_ < frames_.size(); ++taken_)
        if (!frames_[taken_].poll)
            commands.push_back(frames_[taken_].payload);
    return commands;
}

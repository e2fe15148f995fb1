/*
 * Puts a simulated coder in place of the one on COM1 and listens to what passes both ways. Bytes
 * the PC sends enter transmit(), which hands them to the coder and also rebuilds them into command
 * payloads; broadcasts enter record(), which feeds the read-back and the cycle count. run() drives
 * it all by resuming commTask and moving the test clock, and settle(), runCycles() and finish()
 * are waits built on it. The broadcast hook is a plain global function, so live holds the one
 * instance that record() can reach.
 */
#include "tests/control/controllink.h"

#include <cstdio>
#include <cstdlib>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "pc/platform.h"

namespace {

ControlLink* live = nullptr;
// The link's clock never goes back from one test to the next: a wait that a
// test left running ends by the next test's time.
std::int64_t resumeAt = 5'000'000'000;

}  // namespace

ControlLink::ControlLink() : clock_(std::make_unique<pc::TestClock>(resumeAt, 0)), sim_(CoderVariant::q47, 7)
{
    if (live != nullptr) {
        std::fprintf(stderr, "ControlLink: one at a time\n");
        std::abort();
    }
    live = this;
    for (std::size_t i = 0; i < reportCount; ++i)
        sim_.model().markChanged(static_cast<Report>(i));
    commBroadcast = &ControlLink::record;
    pc::attachLine(1, this);
}

ControlLink::~ControlLink()
{
    pc::attachLine(1, nullptr);
    commBroadcast = nullptr;
    resumeAt = clock_->now() + 1'000'000'000;
    live = nullptr;
}

void ControlLink::record(std::uint16_t command, void* info)
{
    if (live == nullptr)
        return;
    live->readback.hear(command, info);
    if (command == cmCommState) {
        ++live->cycles_;
        live->states_.push_back(static_cast<const CommNotice*>(info)->code);
    }
    if (live->onBroadcast)
        live->onBroadcast(command, info);
}

void ControlLink::setModemControl(bool dtr, bool rts)
{
    sim_.setModemControl(dtr, rts);
    // On a rise of RTS the collected bytes are dropped: the length is read at a fixed place, so
    // leftovers of a broken-off frame would shift it for the next one.
    if (rts && !rts_)
        pending_.clear();
    rts_ = rts;
}

void ControlLink::transmit(std::uint8_t byte)
{
    sim_.transmit(byte);
    // A frame is L L, the header check, L payload bytes, the frame check.
    pending_.push_back(byte);
    if (pending_.size() >= 4) {
        const std::size_t length = static_cast<std::size_t>(pending_[2] << 8 | pending_[3]);
        // The length is two bytes, high byte first: 00 04 gives 4, so the frame is whole at 18
        // bytes and its payload is bytes 9 to 12.
        if (pending_.size() == 14 + length) {
            Bytes payload(pending_.begin() + 9, pending_.begin() + 9 + static_cast<std::ptrdiff_t>(length));
            const bool poll = length == 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 0 &&
                              (payload[3] == 1 || payload[3] == 2);
            if (!poll)
                commands_.push_back(std::move(payload));
            pending_.clear();
        }
    }
}

bool ControlLink::run(const std::function<bool()>& done, std::int64_t limitNs)
{
    const std::int64_t end = clock_->now() + limitNs;
    while (clock_->now() < end) {
        if (done())
            return true;
        commTask.resume(1);
        if (done())
            return true;
        const pc::TIdleWaitInfo w = pc::idleWait();
        // A deadline already reached would leave the clock standing and the loop without an end,
        // so the clock then moves on by 0.1 ms.
        if (w.deadlineNs > clock_->now())
            clock_->set(w.deadlineNs);
        else
            clock_->advance(100'000);
    }
    return done();
}

bool ControlLink::runCycles(int n)
{
    const int target = cycles_ + n;
    return run([&] { return cycles_ >= target; });
}

bool ControlLink::settle()
{
    int completed = 0;
    std::size_t seen = states_.size();
    const bool settled = run([&] {
        for (; seen < states_.size(); ++seen)
            completed += states_[seen] == 1;
        return completed >= 2;
    });
    takeCommands();
    return settled;
}

bool ControlLink::finish()
{
    onBroadcast = nullptr;
    coder().faults().clear();
    if (!run([] { return commTask.queueHead() == nullptr; }))
        return false;
    return runCycles(1);
}

std::vector<Bytes> ControlLink::takeCommands()
{
    std::vector<Bytes> out(commands_.begin() + static_cast<std::ptrdiff_t>(taken_), commands_.end());
    taken_ = commands_.size();
    return out;
}

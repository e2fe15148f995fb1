// The hostile coder on the scripted-time line: SimLine's coder strikes with
// every fault at random (parity and framing errors as real line errors,
// which a pty cannot carry) against the real driver and communication task,
// for an hour of simulated time, in rounds of faults and quiet. No real time
// passes: the clock jumps to the line's next event between two resumes.
//
// Each round: requests queued at random moments while the faults strike;
// then the faults stop, and the link must complete the first cycle the
// coder answers cleanly, every request must reach the coder with its newest
// value, and with no fault a request goes out exactly once. Throughout,
// every frame the coder took for a request is accounted for: one for each
// acknowledgement the PC took, one more for each acknowledgement a fault
// spoilt.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "link/txrequest.h"
#include "tests/coder/simlinefixture.h"

namespace {

constexpr std::int64_t secondNs = 1'000'000'000;

std::size_t errorsHeard = 0;
std::size_t cyclesHeard = 0;
std::uint16_t lastState = 0;

void record(std::uint16_t command, void* info)
{
    if (command == cmCommError) {
        ++errorsHeard;
        const std::string text = static_cast<const char*>(info);
        EXPECT_TRUE(text == "No response" || text == "RC upload char error" || text == "Illegal RC" ||
                    text == "Format error")
            << text;
    } else if (command == cmCommState) {
        ++cyclesHeard;
        lastState = static_cast<const CommNotice*>(info)->code;
    }
}

// A request that counts the acknowledgements the PC took.
struct CountedRequest : ValueRequest {
    using ValueRequest::ValueRequest;
    std::uint16_t transmit(FrameChannel& channel) override
    {
        const std::uint16_t r = ValueRequest::transmit(channel);
        if (r == 0)
            ++acknowledged;
        return r;
    }
    unsigned acknowledged = 0;
};

std::uint32_t faultsFired(const CoderModel& m)
{
    std::uint32_t n = 0;
    for (std::uint32_t f : m.counters().faults)
        n += f;
    return n;
}

class HostileLine : public SimLineFixture {
protected:
    HostileLine() : SimLineFixture(11, record) {}

    void SetUp() override
    {
        errorsHeard = cyclesHeard = 0;
        SimLineFixture::SetUp();
    }

    // One pass of the UI loop, and the bookkeeping of what the coder took.
    ::testing::AssertionResult passCounted()
    {
        const CoderCounters before = sim->model().counters();
        const std::uint32_t faultsBefore = faultsFired(sim->model());
        if (::testing::AssertionResult r = pass(); !r)
            return r;
        const CoderCounters& after = sim->model().counters();
        if (after.commands != before.commands && faultsFired(sim->model()) != faultsBefore)
            ++spoiltAcks;
        if (after.polls != before.polls && recovering && after.lastLinkState == 1) {
            recovering = false;
            EXPECT_LE(after.polls - pollsAtStop - 1, 1u) << "clean polls before the link was back";
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult runFor(std::int64_t ns, const std::function<void()>& each = {})
    {
        const std::int64_t end = clock->now() + ns;
        while (clock->now() < end) {
            if (::testing::AssertionResult r = passCounted(); !r)
                return r;
            if (each)
                each();
        }
        return ::testing::AssertionSuccess();
    }
    void setFaults(double rate)
    {
        for (std::size_t f = 0; f < faultCount; ++f)
            sim->model().faults().setRate(static_cast<Fault>(f), rate);
    }

    unsigned spoiltAcks = 0;
    bool recovering = false;
    std::uint32_t pollsAtStop = 0;
};

TEST_F(HostileLine, EveryFaultAtRandomForAnHour)
{
    std::mt19937 rng(2024);
    CountedRequest pi(item::pi, 0);
    CountedRequest ltd(item::localTimeDiff, 0);
    ASSERT_TRUE(runFor(2 * secondNs));
    const int rounds = 60;  // an hour on the line
    for (int round = 0; round < rounds; ++round) {
        // Faults, and requests queued at random moments meanwhile.
        setFaults(0.05);
        // The moments are drawn in line time, not per pass: how often the
        // loop wakes is the line's business, not the test's.
        std::uint16_t value = static_cast<std::uint16_t>(0x1000 + round * 16);
        std::uniform_int_distribution<std::int64_t> gap(secondNs / 2, 8 * secondNs);
        std::int64_t queueAt = clock->now() + gap(rng);
        ASSERT_TRUE(runFor(50 * secondNs, [&] {
            if (clock->now() >= queueAt) {
                CountedRequest& r = rng() % 2 ? pi : ltd;
                r.value = ++value;
                task->queueRequest(&r);
                queueAt = clock->now() + gap(rng);
            }
        }));
        // Quiet: back within one cycle, every request through with its
        // newest value, and no error.
        setFaults(0);
        recovering = true;
        pollsAtStop = sim->model().counters().polls;
        ASSERT_TRUE(runFor(5 * secondNs));
        EXPECT_FALSE(recovering) << "round " << round << ": no completed cycle after the faults stopped";
        EXPECT_EQ(task->queueHead(), nullptr) << "round " << round;
        EXPECT_EQ(sim->model().state().pi, pi.value) << "round " << round;
        const std::size_t errors = errorsHeard;
        const std::uint32_t commands = sim->model().counters().commands;
        pi.value = static_cast<std::uint16_t>(pi.value + 1);
        task->queueRequest(&pi);
        ASSERT_TRUE(runFor(5 * secondNs));
        EXPECT_EQ(errorsHeard, errors) << "round " << round << ": an error with no fault";
        EXPECT_EQ(sim->model().counters().commands, commands + 1) << "round " << round;
        EXPECT_EQ(sim->model().state().pi, pi.value) << "round " << round;
        EXPECT_EQ(lastState, 1) << "round " << round;
    }
    // Every frame the coder took for a request: one per acknowledgement the
    // PC took, and one per acknowledgement that a fault spoilt.
    EXPECT_EQ(sim->model().counters().commands, pi.acknowledged + ltd.acknowledged + spoiltAcks);
    EXPECT_GT(pi.acknowledged + ltd.acknowledged, unsigned(rounds));
    EXPECT_GT(spoiltAcks, 0u);
    std::uint32_t parity = sim->model().counters().faults[static_cast<std::size_t>(Fault::parityError)];
    EXPECT_GT(parity, 0u);
}

}  // namespace

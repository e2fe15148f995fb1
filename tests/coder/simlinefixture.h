// The simulated coder on COM1 under the real serial driver and communication
// task, on pc's test clock: no real time passes. pass() is one pass of the
// UI's loop: the task's slice, then the clock jumps to the line's next event
// (pc::idleWait), exactly as the loop sleeps until then; so the link's
// timing is the line's own, character for character.
//
// SetUp resets the machine, attaches a fresh SimLine and points the link's
// broadcasts at the test's hook; TearDown pulls the cable, lets the clock run
// so that the task's last wait ends in its time-out, and destroys the task
// before the port. The fixture owns the clock, the line, the port and the
// task; the broadcast hook is a plain function the test owns.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "coder/simline.h"
#include "link/commtask.h"
#include "link/serialport.h"
#include "pc/testclock.h"

class SimLineFixture : public ::testing::Test {
protected:
    using Broadcast = void (*)(std::uint16_t command, void* info);

    // The coder's seed (its faults' random choices) and who hears the link.
    SimLineFixture(std::uint32_t seed, Broadcast broadcast) : seed_(seed), broadcast_(broadcast) {}

    // The transmit queue's depth for this fixture's line.
    virtual unsigned depth() const { return SimLine::defaultTxQueueDepth; }

    void SetUp() override;
    void TearDown() override;

    // One pass of the UI loop. Fails when the line names no next event: the
    // loop would sleep for ever.
    ::testing::AssertionResult pass();

    std::unique_ptr<pc::TestClock> clock;
    std::unique_ptr<SimLine> sim;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<CommTask> task;

private:
    std::uint32_t seed_;
    Broadcast broadcast_;
};

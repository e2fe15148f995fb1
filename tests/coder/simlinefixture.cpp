#include "tests/coder/simlinefixture.h"

#include "link/commnotice.h"
#include "pc/platform.h"

void SimLineFixture::SetUp()
{
    pc::resetMachine();
    clock = std::make_unique<pc::TestClock>(5'000'000'000, 0);  // time moves only by the line's events
    sim = std::make_unique<SimLine>(CoderVariant::q47, seed_, depth());
    pc::attachLine(1, sim.get());
    commBroadcast = broadcast_;
    port = std::make_unique<SerialPort>(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
    task = std::make_unique<CommTask>(*port);
}

void SimLineFixture::TearDown()
{
    // The cable pulled and the clock running by itself: the task's last
    // wait runs into its time-out and it parks.
    pc::attachLine(1, nullptr);
    clock->setStep(1'000'000);
    task.reset();
    port.reset();
    commBroadcast = nullptr;
}

::testing::AssertionResult SimLineFixture::pass()
{
    task->resume(1);
    const pc::TIdleWaitInfo w = pc::idleWait();
    if (w.deadlineNs < 0)
        return ::testing::AssertionFailure() << "the line names no next event: the loop would sleep for ever";
    if (w.deadlineNs > clock->now())
        clock->set(w.deadlineNs);
    return ::testing::AssertionSuccess();
}

// The cooperative task: values, ordering, locals across switches, the end of
// a body, tear-down of a suspended body, and the stack's guard and figures.
#include "link/coroutine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A body scripted by the test: it records what each yield brought back.
class Recorder : public Coroutine {
public:
    explicit Recorder(std::size_t stackSize = defaultStackSize) : Coroutine(stackSize) {}
    std::vector<std::string> log;
    std::vector<std::int16_t> yields;  // values to yield, in order; then return
    int finishedCalls = 0;

protected:
    void body() override
    {
        log.push_back("body");
        for (std::int16_t v : yields)
            log.push_back("got " + std::to_string(yield(v)));
        log.push_back("return");
    }
    void finished() override { ++finishedCalls; }
};

TEST(Coroutine, CreatingRunsNothing)
{
    Recorder task;
    EXPECT_TRUE(task.log.empty());
    EXPECT_FALSE(task.started());
    EXPECT_FALSE(task.ended());
}

TEST(Coroutine, ValuesPassBothWaysAndZeroArrivesAsOne)
{
    Recorder task;
    task.yields = {7, 0, -3};
    EXPECT_EQ(task.resume(5), 7);   // first resume runs up to the first yield
    EXPECT_EQ(task.log, (std::vector<std::string>{"body"}));
    EXPECT_EQ(task.resume(0), 1);   // yield(0) arrives as 1
    EXPECT_EQ(task.resume(9), -3);
    EXPECT_EQ(task.finishedCalls, 0);
    EXPECT_EQ(task.resume(2), -1);  // the body returns: -1, finished once
    EXPECT_EQ(task.log, (std::vector<std::string>{"body", "got 1", "got 9", "got 2", "return"}));
    EXPECT_EQ(task.finishedCalls, 1);
    EXPECT_TRUE(task.ended());
    // An ended task is never entered again.
    EXPECT_EQ(task.resume(1), -1);
    EXPECT_EQ(task.finishedCalls, 1);
}

TEST(Coroutine, BodyThatReturnsAtOnce)
{
    Recorder task;
    EXPECT_EQ(task.resume(1), -1);
    EXPECT_EQ(task.finishedCalls, 1);
}

// Locals of the body and of functions it calls keep their values across any
// number of switches, while the resumer's own stack is busy in between.
class Counter : public Coroutine {
public:
    long total = 0;

protected:
    long nested(int depth)
    {
        volatile long here = depth * 1000;
        if (depth > 0)
            here = here + nested(depth - 1);
        yield(1);
        return here;
    }
    void body() override
    {
        long sum = 0;
        char text[64] = "kept";
        for (int i = 0; i < 1000; ++i) {
            sum += i;
            yield(static_cast<std::int16_t>(i + 1));
        }
        total = sum + nested(5) + (std::string(text) == "kept" ? 1 : 0);
    }
};

long clobberStack(int depth)
{
    volatile char pad[256];
    for (auto& c : pad)
        c = static_cast<char>(depth);
    return depth > 0 ? clobberStack(depth - 1) + pad[0] : 0;
}

TEST(Coroutine, LocalsSurviveSwitches)
{
    Counter task;
    int resumes = 0;
    while (task.resume(1) != -1) {
        clobberStack(20);
        ++resumes;
    }
    EXPECT_EQ(resumes, 1000 + 6);
    EXPECT_EQ(task.total, 499500 + 15000 + 1);
}

// Destroying a suspended task unwinds its body: its objects are destroyed.
struct Sentinel {
    int* count;
    ~Sentinel() { ++*count; }
};

class Holder : public Coroutine {
public:
    int destroyed = 0;
    int* external = nullptr;

protected:
    void body() override
    {
        Sentinel s{external};
        for (;;)
            yield(1);
    }
};

TEST(Coroutine, DestroyingSuspendedTaskUnwindsItsBody)
{
    int destroyed = 0;
    {
        Holder task;
        task.external = &destroyed;
        task.resume(1);
        task.resume(1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);

    // One that never ran is simply dropped.
    {
        Holder task;
        task.external = &destroyed;
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(Coroutine, CurrentIsTheRunningTask)
{
    struct Probe : Coroutine {
        Coroutine* seen = nullptr;
        void body() override { seen = current(); }
    } task;
    EXPECT_EQ(Coroutine::current(), nullptr);
    task.resume(1);
    EXPECT_EQ(task.seen, &task);
    EXPECT_EQ(Coroutine::current(), nullptr);
}

TEST(Coroutine, StackSizeAndHighWater)
{
    Recorder small(100);  // raised to the minimum
    EXPECT_GE(small.stackSize(), Coroutine::minimumStackSize);
    EXPECT_GE(Coroutine::defaultStackSize, 64u * 1024);

    struct Deep : Coroutine {
        void body() override
        {
            volatile char block[20000];
            block[0] = 1;
            block[sizeof block - 1] = 1;
            yield(block[0]);
        }
    } deep;
    const std::size_t before = deep.stackHighWater();
    deep.resume(1);
    EXPECT_GT(deep.stackHighWater(), before);
    EXPECT_GT(deep.stackHighWater(), 20000u);
    EXPECT_LT(deep.stackHighWater(), deep.stackSize());
}

volatile int runawayLimit = 1 << 30;

// Running off the end of the stack hits the guard page: the program stops
// instead of overwriting whatever lies below.
TEST(CoroutineDeathTest, OverflowHitsTheGuardPage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Runaway : Coroutine {
        Runaway() : Coroutine(Coroutine::minimumStackSize) {}
        static int recurse(int n)
        {
            if (n > runawayLimit)
                return 0;
            volatile char pad[512];
            pad[0] = static_cast<char>(n);
            return recurse(n + 1) + pad[0];
        }
        void body() override { recurse(0); }
    };
    EXPECT_DEATH(
        {
            Runaway task;
            task.resume(1);
        },
        "");
}

}  // namespace

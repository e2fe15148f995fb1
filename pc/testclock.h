// TestClock: simulated time for tests, so that time-outs run without sleeping.
//
// While a TestClock exists it is the machine's clock: pc::ticks() reads it, the
// scripted line's arrivals fall due by it, and a host line's reopen and
// transmitter deadlines count on it. Every read of pc::ticks() first moves it
// on by step() nanoseconds: a task that waits by watching the tick count thus
// advances time itself, and a two-tick receive time-out ends after about a
// hundred reads. Only one TestClock may exist at a time (a second one aborts).
//
// Ownership: the test owns the clock; its destructor hands the machine back to
// CLOCK_MONOTONIC.
#pragma once
#include <cstdint>

namespace pc {

class TestClock {
public:
    static constexpr std::int64_t defaultStepNs = 1000000;  // 1 ms per ticks() read

    explicit TestClock(std::int64_t startNs = 0, std::int64_t stepNs = defaultStepNs);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    std::int64_t now() const { return now_; }
    void set(std::int64_t ns) { now_ = ns; }
    void advance(std::int64_t ns) { now_ += ns; }
    // Moves to the first instant of tick k (never backwards).
    void advanceToTick(std::int32_t k);
    std::int32_t tick() const;

    std::int64_t step() const { return step_; }
    void setStep(std::int64_t ns) { step_ = ns; }

    // The installed clock, or null. Inline: the machine asks at every call
    // into pc/.
    static TestClock* current() { return installed_; }

private:
    // Constant-initialised, so it is valid during static initialisation too.
    static inline TestClock* installed_ = nullptr;

    std::int64_t now_;
    std::int64_t step_;
};

}  // namespace pc

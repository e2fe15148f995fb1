#include "pc/testclock.h"

#include <cstdio>
#include <cstdlib>

#include "pc/tickclock.h"

namespace pc {

TestClock::TestClock(std::int64_t startNs, std::int64_t stepNs) : now_(startNs), step_(stepNs)
{
    if (installed_) {
        std::fprintf(stderr, "pc: a second TestClock was created while one is installed\n");
        std::abort();
    }
    installed_ = this;
}

TestClock::~TestClock()
{
    installed_ = nullptr;
}

void TestClock::advanceToTick(std::int32_t k)
{
    const auto start = static_cast<std::int64_t>(tickStartNs(static_cast<std::uint64_t>(k < 0 ? 0 : k)));
    if (start > now_)
        now_ = start;
}

std::int32_t TestClock::tick() const
{
    return static_cast<std::int32_t>(ticksAt(static_cast<std::uint64_t>(now_ < 0 ? 0 : now_)));
}

}  // namespace pc

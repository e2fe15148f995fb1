// A PC with a scripted line on COM1 and a test clock: no device is opened
// and no real time passes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/pc.h"
#include "pc/platform.h"
#include "pc/scriptedline.h"
#include "pc/testclock.h"

namespace pctest {

constexpr std::uint16_t com1 = 0x3F8;
constexpr std::uint16_t com2 = 0x2F8;
enum : std::uint16_t { rbr = 0, ier = 1, iir = 2, lcr = 3, mcr = 4, lsr = 5, msr = 6 };

class PcFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::resetMachine();
        pc::attachLine(1, &line);
    }
    void TearDown() override { pc::resetMachine(); }

    static std::uint8_t in(std::uint16_t reg, std::uint16_t base = com1) { return pc::inportb(base + reg); }
    static void out(std::uint16_t reg, std::uint8_t v, std::uint16_t base = com1) { pc::outportb(base + reg, v); }

    pc::TestClock clock;
    pc::ScriptedLine line;
};

}  // namespace pctest

// The synchronous receive interrupt: when it is delivered, what blocks it,
// the 8259's mask and end of interrupt, and the refused DMA ports.
#include <gtest/gtest.h>

#include <vector>

#include "pcfixture.h"

namespace {

using namespace pctest;

// A receive handler as a PC driver writes it: IIR, data, LSR, end of interrupt.
struct Received {
    std::uint16_t base = com1;
    bool sendEoi = true;
    bool readData = true;
    std::vector<std::uint16_t> entries;
    std::vector<bool> interruptFlagInside;
} isr;

void receiveHandler()
{
    isr.interruptFlagInside.push_back(pc::interruptsEnabled());
    if ((pc::inportb(isr.base + iir) & 7) == 4 && isr.readData) {
        const std::uint8_t data = pc::inportb(isr.base + rbr);
        const std::uint8_t status = pc::inportb(isr.base + lsr);
        isr.entries.push_back(static_cast<std::uint16_t>(data | ((status & 0x0E) << 8)));
    }
    if (isr.sendEoi)
        pc::outportb(0x20, 0x20);
}

class InterruptTest : public PcFixture {
protected:
    void SetUp() override
    {
        PcFixture::SetUp();
        isr = Received{};
        pc::setvect(0x0C, receiveHandler);
    }
    // The driver's turn to receiving: IER 1, unmask IRQ 4, DTR + OUT2.
    void listen(std::uint16_t base = com1, std::uint8_t unmask = 0xEF)
    {
        pc::disable();
        out(ier, 0x01, base);
        pc::outportb(0x21, pc::inportb(0x21) & unmask);
        out(mcr, 0x09, base);
        pc::enable();
    }
};

TEST_F(InterruptTest, EveryWaitingCharacterIsDeliveredAtTheNextCallInOrder)
{
    listen();
    // A long UI slice: a whole reply arrives while nobody calls into pc/.
    std::vector<std::uint8_t> reply;
    for (int i = 0; i < 3000; ++i)
        reply.push_back(static_cast<std::uint8_t>(i * 7));
    line.arrive(3, reply);
    line.arrive(3, 0x5A, pc::lsrParity);
    clock.advanceToTick(3);
    EXPECT_TRUE(isr.entries.empty());  // nothing moves between calls
    // A call into pc/ that touches neither a port nor the clock delivers it all.
    const std::int64_t before = clock.now();
    pc::deliverPending();
    EXPECT_EQ(clock.now(), before);
    ASSERT_EQ(isr.entries.size(), reply.size() + 1);
    for (std::size_t i = 0; i < reply.size(); ++i)
        ASSERT_EQ(isr.entries[i], reply[i]) << i;
    EXPECT_EQ(isr.entries.back(), 0x5A | 0x0400);  // parity error in bit 10
    // The handler runs with interrupts off; IRET gives them back.
    EXPECT_FALSE(isr.interruptFlagInside.front());
    EXPECT_TRUE(pc::interruptsEnabled());
}

TEST_F(InterruptTest, ReplyThatBeatsTheLineTurnIsNotLost)
{
    // A fast far end (a pty, an in-process coder) answers before the driver
    // has turned the line: the reply waits in the host's buffer.
    out(mcr, 0x02);
    out(ier, 0x00);
    line.arrive(0, {0x06, 0x42, 0x76});
    for (int i = 0; i < 5; ++i)
        in(lsr);  // the driver polling THRE for its last bytes
    listen();
    EXPECT_EQ(isr.entries, (std::vector<std::uint16_t>{0x06, 0x42, 0x76}));
}

enum class Block { ierBit0, out2, maskBit, interruptFlag };

struct BlockCase {
    const char* name;
    Block block;
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string blockName(const ::testing::TestParamInfo<BlockCase>& info)
{
    static const char* const names[] = {"IerBit0", "Out2", "MaskBit", "InterruptFlag"};
    return names[static_cast<int>(info.param.block)];
}

class BlockedDelivery : public InterruptTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockedDelivery, EachConditionHoldsTheCharacterUntilLifted)
{
    listen();
    const Block block = GetParam().block;
    switch (block) {
    case Block::ierBit0: out(ier, 0x00); break;
    case Block::out2: out(mcr, 0x01); break;
    case Block::maskBit: pc::outportb(0x21, pc::inportb(0x21) | 0x10); break;
    case Block::interruptFlag: pc::disable(); break;
    }
    line.arrive(0, 0x42);
    pc::ticks();
    pc::inportb(com1 + msr);
    EXPECT_TRUE(isr.entries.empty());
    switch (block) {
    case Block::ierBit0: out(ier, 0x01); break;
    case Block::out2: out(mcr, 0x09); break;
    case Block::maskBit: pc::outportb(0x21, pc::inportb(0x21) & 0xEF); break;
    case Block::interruptFlag: pc::enable(); break;
    }
    ASSERT_EQ(isr.entries.size(), 1u);
    EXPECT_EQ(isr.entries[0], 0x42);
}

INSTANTIATE_TEST_SUITE_P(Conditions, BlockedDelivery,
                         ::testing::Values(BlockCase{"IER bit 0 clear", Block::ierBit0},
                                           BlockCase{"OUT2 off", Block::out2},
                                           BlockCase{"IRQ 4 masked", Block::maskBit},
                                           BlockCase{"interrupts disabled", Block::interruptFlag}),
                         blockName);

TEST_F(InterruptTest, WithoutEndOfInterruptTheIrqStaysInService)
{
    isr.sendEoi = false;
    listen();
    line.arrive(0, {0x01, 0x02, 0x03});
    pc::ticks();
    ASSERT_EQ(isr.entries.size(), 1u);
    pc::outportb(0x20, 0x0B);  // OCW3: read the in-service register
    EXPECT_EQ(pc::inportb(0x20), 0x10);
    pc::outportb(0x20, 0x0A);
    EXPECT_EQ(pc::inportb(0x20), 0x10);  // IRR: the next character's request waits
    isr.sendEoi = true;
    pc::outportb(0x20, 0x20);  // the missing EOI lets the rest through
    EXPECT_EQ(isr.entries.size(), 3u);
}

TEST_F(InterruptTest, CharacterLeftInTheUartRaisesNothingNewUntilTheLineIsReenabled)
{
    // A full driver buffer: the handler leaves the character where it is.
    isr.readData = false;
    listen();
    line.arrive(0, {0x31, 0x32});
    pc::ticks();
    pc::ticks();
    EXPECT_EQ(isr.interruptFlagInside.size(), 1u);  // one edge, one interrupt
    isr.readData = true;
    pc::ticks();
    EXPECT_TRUE(isr.entries.empty());
    // The next turn to sending and back drops and raises INTR again.
    out(ier, 0x00);
    out(ier, 0x01);
    ASSERT_EQ(isr.entries.size(), 2u);
    EXPECT_EQ(isr.entries[0], 0x31);
    EXPECT_EQ(isr.entries[1], 0x32);
}

TEST_F(InterruptTest, Com2UsesIrq3AndVector0B)
{
    pc::ScriptedLine line2;
    pc::attachLine(2, &line2);
    EXPECT_EQ(pc::peekBios(2), com2);
    isr.base = com2;
    pc::setvect(0x0B, receiveHandler);
    listen(com2, 0xEF);  // unmasking IRQ 4 does nothing for COM2
    line2.arrive(0, 0x61);
    pc::ticks();
    EXPECT_TRUE(isr.entries.empty());
    pc::outportb(0x21, pc::inportb(0x21) & 0xF7);
    ASSERT_EQ(isr.entries.size(), 1u);
    EXPECT_EQ(isr.entries[0], 0x61);
    pc::attachLine(2, nullptr);
}

TEST_F(InterruptTest, VectorsAndMaskStartAsTheBiosLeftThem)
{
    pc::resetMachine();
    EXPECT_EQ(pc::getvect(0x0C), nullptr);
    EXPECT_EQ(pc::inportb(0x21) & 0x18, 0x18);  // IRQ 3 and 4 masked until a driver unmasks
    pc::setvect(0x0C, receiveHandler);
    EXPECT_EQ(pc::getvect(0x0C), &receiveHandler);
    // The test build has both UARTs in the COM table, unconnected.
    EXPECT_EQ(pc::peekBios(0), com1);
    EXPECT_EQ(pc::peekBios(2), com2);
}

TEST(RefusedPorts, DmaPortsAreRefusedAndCounted)
{
    pc::resetMachine();
    pc::setAbortOnRefusedPort(false);
    for (std::uint16_t port = 0; port <= 6; ++port) {
        EXPECT_EQ(pc::inportb(port), 0xFF);
        pc::outportb(port, 0);
    }
    EXPECT_EQ(pc::refusedPortAccesses(), 14u);
    pc::inportb(7);  // not the DMA controller's any more
    EXPECT_EQ(pc::refusedPortAccesses(), 14u);
    pc::resetMachine();
    EXPECT_EQ(pc::refusedPortAccesses(), 0u);
}

TEST(RefusedPortsDeathTest, AbortsInTestBuilds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            pc::resetMachine();
            pc::outportb(3, 0x1F);
        },
        "refused a write of I/O port 3");
}

}  // namespace

// The 8250/16450 model's registers as the driver uses them, over a scripted
// line.
#include <gtest/gtest.h>

#include "pcfixture.h"

namespace {

using namespace pctest;

class UartTest : public PcFixture {};

TEST_F(UartTest, DivisorLatchUnderDlabTakesEffectWhenDlabClears)
{
    out(lcr, 0x1F);
    const unsigned before = line.formatChanges();
    // From 300 baud (divisor 0x0180) to 9600: the half-written divisor 0x010C
    // must never reach the line.
    out(lcr, 0x9F);
    out(rbr, 0x80);
    out(ier, 0x01);
    out(lcr, 0x1F);
    EXPECT_EQ(line.format().baud, 300u);
    out(lcr, 0x9F);
    out(rbr, 0x0C);
    EXPECT_EQ(in(rbr), 0x0C);  // DLL reads back under DLAB
    out(ier, 0x00);
    EXPECT_EQ(in(ier), 0x00);  // DLM
    EXPECT_EQ(line.format().baud, 300u);
    out(lcr, 0x1F);
    EXPECT_EQ(line.format().baud, 9600u);
    EXPECT_EQ(line.formatChanges(), before + 2);
    // Without DLAB, offsets 0 and 1 are the data and interrupt-enable registers again.
    out(ier, 0xFF);
    EXPECT_EQ(in(ier), 0x0F);
    EXPECT_EQ(in(lcr), 0x1F);
}

// The programs set the port up during static initialisation; the built-in
// coder's line is attached afterwards, in main, and must be told the format
// the UART already has. A line attached in the middle of a divisor change
// gets it only once DLAB is cleared.
TEST_F(UartTest, LineAttachedLaterTakesTheFormatAlreadySet)
{
    const pc::LineFormat format8E2{9600, 8, pc::Parity::even, 2, false};
    pc::attachLine(1, nullptr);
    out(lcr, 0x80);
    out(rbr, 12);
    out(ier, 0);
    out(lcr, 0x1F);
    pc::ScriptedLine late;
    pc::attachLine(1, &late);
    EXPECT_EQ(late.formatChanges(), 1u);
    EXPECT_EQ(late.format(), format8E2);

    pc::attachLine(1, nullptr);
    out(lcr, 0x9F);
    out(rbr, 12);
    pc::ScriptedLine midway;
    pc::attachLine(1, &midway);
    out(ier, 0);
    EXPECT_EQ(midway.formatChanges(), 0u) << "a format pushed under DLAB";
    out(lcr, 0x1F);
    EXPECT_EQ(midway.formatChanges(), 1u);
    EXPECT_EQ(midway.format(), format8E2);
    pc::attachLine(1, nullptr);
}

struct LcrCase {
    std::uint8_t lcr;
    std::uint8_t dataBits;
    pc::Parity parity;
    std::uint8_t stopBits;
    bool breakOn;
};

void PrintTo(const LcrCase& c, std::ostream* os)
{
    *os << "LCR 0x" << std::hex << int(c.lcr);
}

class LcrTest : public PcFixture, public ::testing::WithParamInterface<LcrCase> {};

TEST_P(LcrTest, SelectsTheLineFormat)
{
    const LcrCase& c = GetParam();
    out(lcr, 0x80);
    out(rbr, 12);
    out(ier, 0);
    out(lcr, c.lcr);
    EXPECT_EQ(in(lcr), c.lcr);
    const pc::LineFormat f = line.format();
    EXPECT_EQ(f.baud, 9600u);
    EXPECT_EQ(f.dataBits, c.dataBits);
    EXPECT_EQ(f.parity, c.parity);
    EXPECT_EQ(f.stopBits, c.stopBits);
    EXPECT_EQ(f.breakOn, c.breakOn);
}

INSTANTIATE_TEST_SUITE_P(Formats, LcrTest,
                         ::testing::Values(LcrCase{0x1F, 8, pc::Parity::even, 2, false},  // the programs' 8E2
                                           LcrCase{0x07, 8, pc::Parity::none, 2, false},  // left at exit
                                           LcrCase{0x0A, 7, pc::Parity::odd, 1, false},
                                           LcrCase{0x00, 5, pc::Parity::none, 1, false},
                                           LcrCase{0x2B, 8, pc::Parity::mark, 1, false},
                                           LcrCase{0x3B, 8, pc::Parity::space, 1, false},
                                           LcrCase{0x43, 8, pc::Parity::none, 1, true}));

TEST_F(UartTest, ModemControlDrivesDtrAndRtsAndIsRecordedWithEachByteSent)
{
    out(mcr, 0x02);  // RTS on, DTR off: sending
    EXPECT_TRUE(line.rts());
    EXPECT_FALSE(line.dtr());
    out(rbr, 0x41);
    out(mcr, 0x09);  // DTR and OUT2: receiving
    EXPECT_FALSE(line.rts());
    EXPECT_TRUE(line.dtr());
    EXPECT_EQ(in(mcr), 0x09);
    out(mcr, 0xFF);
    EXPECT_EQ(in(mcr), 0x1F);

    clock.advanceToTick(7);
    out(mcr, 0x02);
    out(rbr, 0x42);
    ASSERT_EQ(line.sent().size(), 2u);
    EXPECT_EQ(line.sent()[0].byte, 0x41);
    EXPECT_TRUE(line.sent()[0].rts);
    EXPECT_FALSE(line.sent()[0].dtr);
    EXPECT_EQ(line.sent()[1].byte, 0x42);
    EXPECT_EQ(line.sent()[1].tick, 7);
}

TEST_F(UartTest, LineStatusShowsDataReadyErrorsAndTransmitter)
{
    EXPECT_EQ(in(lsr), 0x60);  // idle: THRE and TEMT
    line.arrive(0, 0x55, pc::lsrParity | pc::lsrFraming);
    EXPECT_EQ(in(lsr), 0x60 | 0x01 | 0x04 | 0x08);
    EXPECT_EQ(in(lsr), 0x61);  // error bits clear on reading LSR; data ready stays
    EXPECT_EQ(in(rbr), 0x55);
    EXPECT_EQ(in(lsr), 0x60);

    // A stalled transmitter: THRE clear, and a byte written anyway is lost.
    line.transmitterStalled = true;
    EXPECT_EQ(in(lsr) & 0x60, 0x00);
    out(rbr, 0x99);
    EXPECT_TRUE(line.sent().empty());
    line.transmitterStalled = false;
    EXPECT_EQ(in(lsr) & 0x20, 0x20);
}

TEST_F(UartTest, CharactersWaitInTheLineWhileTheReceiverIsFull)
{
    // Polled, IER 0: three characters at once reach the reader one by one,
    // none overrun, even when the reader comes back late.
    line.arrive(0, {0x01, 0x02, 0x03});
    clock.advanceToTick(100);
    for (std::uint8_t expected : {0x01, 0x02, 0x03}) {
        EXPECT_EQ(in(lsr), 0x61) << int(expected);
        EXPECT_EQ(in(rbr), expected);
    }
    EXPECT_EQ(in(lsr), 0x60);
}

TEST_F(UartTest, ArrivalsFallDueByTheClock)
{
    line.arrive(5, 0x77);
    clock.advanceToTick(4);
    EXPECT_EQ(in(lsr) & 0x01, 0x00);
    clock.advanceToTick(5);
    EXPECT_EQ(in(lsr) & 0x01, 0x01);
    EXPECT_EQ(in(rbr), 0x77);
}

TEST_F(UartTest, InterruptIdentification)
{
    EXPECT_EQ(in(iir), 0x01);  // nothing pending
    out(ier, 0x02);            // THRE interrupt: raised at once, cleared by reading IIR
    EXPECT_EQ(in(iir), 0x02);
    EXPECT_EQ(in(iir), 0x01);
    out(ier, 0x01);
    line.arrive(0, 0x10);
    EXPECT_EQ(in(iir), 0x04);  // received data
    EXPECT_EQ(in(rbr), 0x10);
    EXPECT_EQ(in(iir), 0x01);
    out(ier, 0x05);
    line.arrive(0, 0x11, pc::lsrFraming);
    EXPECT_EQ(in(iir), 0x06);  // line status outranks received data
    in(lsr);
    EXPECT_EQ(in(iir), 0x04);
}

TEST_F(UartTest, ModemStatusShowsCtsAndItsChange)
{
    line.modem.cts = false;
    in(msr);
    EXPECT_EQ(in(msr) & 0x11, 0x00);
    line.modem.cts = true;
    EXPECT_EQ(in(msr) & 0x11, 0x11);  // CTS and delta-CTS
    EXPECT_EQ(in(msr) & 0x11, 0x10);  // the delta clears on reading
    EXPECT_EQ(in(msr) & 0xF0, 0xB0);  // CTS, DSR, DCD asserted; no ring
}

TEST_F(UartTest, UnconnectedUartIsSilent)
{
    pc::attachLine(1, nullptr);
    EXPECT_EQ(pc::peekBios(0), 0);
    EXPECT_EQ(in(lsr), 0x60);
    EXPECT_EQ(in(msr) & 0xF0, 0x00);
    out(rbr, 0x12);  // goes nowhere
    EXPECT_TRUE(line.sent().empty());
}

}  // namespace

// The link tests' view of the PC under the driver: pc's scripted line on COM1
// and its test clock, so that no test opens a host device or spends real
// time (the test programs link pc_testing: the machine opens no host device).
//
// attach() resets everything: COM1 (0x3F8) and COM2 (0x2F8) in the BIOS
// table unless told otherwise, the clock at tick 0 and standing still unless
// moved, empty line queues.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace testline {

using Bytes = std::vector<std::uint8_t>;

void attach(std::uint16_t com1Word = 0x3F8, std::uint16_t com2Word = 0x2F8);

// Bytes the PC wrote to the transmit register since the last call.
Bytes takeSent();
// Runs for every byte the PC writes to the transmit register, as it goes out.
void onSend(std::function<void(std::uint8_t)> hook);
// The coder sends these, due delay ticks from now; lsrErrors (LSR bits 1..3)
// marks every one of them.
void feed(const Bytes& bytes, std::uint8_t lsrErrors = 0, std::int32_t delay = 0);
// Characters fed but not yet taken by the UART's interrupt.
std::size_t pendingInput();

void advance(std::int32_t ticks);
// The coder's CTS output as the PC's MSR sees it.
void setCts(bool on);
// While on, the transmitter takes nothing (THRE stays clear): a sender waits,
// yielding, in the middle of its frame.
void stallTransmitter(bool on);
// While on, every reading of the clock moves it on by one tick afterwards, so
// that waits run into their time-outs without anyone driving the clock.
void autoAdvance(bool on);

// Register and wiring state of the UART at base (0x3F8 or 0x2F8).
std::uint8_t lcr(std::uint16_t base = 0x3F8);
std::uint16_t divisor(std::uint16_t base = 0x3F8);
std::uint8_t ier(std::uint16_t base = 0x3F8);
std::uint8_t mcr(std::uint16_t base = 0x3F8);
std::uint8_t picMask();
void setPicMask(std::uint8_t mask);
void (*vector(int number))();

// Times the line's character format was set since attach().
unsigned formatChanges();
// Any access to ports 0..6 (the DMA controller's) since attach().
bool touchedLowPorts();

}  // namespace testline

#include "tests/link/testline.h"

#include "pc/machine.h"
#include "pc/platform.h"
#include "pc/scriptedline.h"
#include "pc/testclock.h"
#include "pc/tickclock.h"

namespace testline {

namespace {

// Kept to the end of the process (never freed at exit): the machine outlives
// every static object and may still look at its line.
pc::TestClock* clock = nullptr;
pc::ScriptedLine* line = nullptr;

// Nanoseconds of one tick, rounded up so that one step always moves the count.
constexpr std::int64_t tickNs = 65536LL * 1000000000LL / static_cast<std::int64_t>(pc::pitHz) + 1;

pc::Uart8250& uartAt(std::uint16_t base)
{
    return pc::machine().uart(base == 0x2F8 ? 2 : 1);
}

}  // namespace

void attach(std::uint16_t com1Word, std::uint16_t com2Word)
{
    pc::resetMachine();
    pc::setAbortOnRefusedPort(false);  // counted instead, so a test can say which
    delete clock;
    clock = new pc::TestClock(0, 0);
    delete line;
    line = new pc::ScriptedLine();
    pc::attachLine(1, line);
    pc::pokeBios(0x0000, com1Word);
    pc::pokeBios(0x0002, com2Word);
}

Bytes takeSent()
{
    Bytes sent = line->sentBytes();
    line->clearSent();
    return sent;
}

void onSend(std::function<void(std::uint8_t)> hook)
{
    if (hook)
        line->onSend = [hook](const pc::ScriptedLine::Sent& s) { hook(s.byte); };
    else
        line->onSend = nullptr;
}

void feed(const Bytes& bytes, std::uint8_t lsrErrors, std::int32_t delay)
{
    const std::int32_t due = pc::currentTick() + delay;
    for (std::uint8_t b : bytes)
        line->arrive(due, b, lsrErrors);
}

std::size_t pendingInput()
{
    return line->pendingArrivals() + (uartAt(0x3F8).dataReady() ? 1 : 0);
}

void advance(std::int32_t ticks)
{
    clock->advanceToTick(clock->tick() + ticks);
}

void setCts(bool on)
{
    line->modem.cts = on;
}

void stallTransmitter(bool on)
{
    line->transmitterStalled = on;
}

void autoAdvance(bool on)
{
    clock->setStep(on ? tickNs : 0);
}

std::uint8_t lcr(std::uint16_t base)
{
    return uartAt(base).lcr();
}

std::uint16_t divisor(std::uint16_t base)
{
    return uartAt(base).divisor();
}

std::uint8_t ier(std::uint16_t base)
{
    return uartAt(base).ier();
}

std::uint8_t mcr(std::uint16_t base)
{
    return uartAt(base).mcr();
}

std::uint8_t picMask()
{
    return pc::machine().pic().mask();
}

void setPicMask(std::uint8_t mask)
{
    pc::machine().pic().write(0x21, mask);
}

void (*vector(int number))()
{
    return pc::getvect(number);
}

unsigned formatChanges()
{
    return line->formatChanges();
}

bool touchedLowPorts()
{
    return pc::refusedPortAccesses() != 0;
}

}  // namespace testline

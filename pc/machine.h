// Machine: the PC under the serial driver. Two UARTs (COM1 at 0x3F8 on IRQ 4,
// COM2 at 0x2F8 on IRQ 3), the master 8259, the interrupt vector table, the
// CPU's interrupt flag, the BIOS data area and the tick clock.
//
// Every call into pc/ first lets the lines do their housekeeping and then
// raises the receive interrupt synchronously: a character waiting in a UART
// goes to the installed vector when the UART raises its interrupt (IER bit 0,
// MCR OUT2), the IRQ is unmasked and not already in service, and interrupts
// are enabled. Each character needs its own interrupt and end of interrupt,
// one after another, until the line has nothing more or the handler leaves a
// character unread (the 8259 is edge-triggered: the UART's output then stays
// high and raises nothing new). Calls made by the handler itself do not
// deliver again, and the CPU's interrupt flag is clear while it runs and
// restored after it returns, as by IRET.
//
// The machine wakes for events, not for every call. A call does that work
// only when a line's serviceDue() has come or an access changed what
// delivery depends on (the receiver emptied, IER, MCR, the 8259, the
// interrupt flag set with a request waiting, a vector, a line attached);
// otherwise nothing can have changed, and the call is a few comparisons. A
// line hears the time (LineBackend::service) when its serviceDue() has
// come, and else only before it is asked anything: an access to its UART,
// the loop's idleWait(), the driver's look at the give-up tick. The clock
// is a TestClock's time as it stands, or else CLOCK_MONOTONIC as read at
// the first call after the event loop has slept (idleWait() is its last
// call before the sleep), at every ticks(), nowNs() and currentTick(), and
// again every clockAccessBudget accesses to a UART: a driver that waits by
// yielding to the loop, or by reading the ticks, sees the time to the
// nanosecond; one that polls a register without either still sees it
// pass, about as an ISA bus would let it.
//
// Ports 0..6 belong to the DMA controller: an access is refused, counted and
// reported on stderr, and aborts the program when abortOnRefusedPort is set
// (the default in test builds). Other ports without a device read 0xFF.
//
// There is one machine per process (pc::machine()); it is built on first use,
// so it is ready for callers running during static initialisation, and it
// lives to the end of the process. At exit the host devices get their own
// termios settings back.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "pc/hostline.h"
#include "pc/linebackend.h"
#include "pc/pc.h"
#include "pc/pic8259.h"
#include "pc/testclock.h"
#include "pc/uart8250.h"

namespace pc {

class Machine {
public:
    static constexpr int comPorts = 2;

    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The Borland-style calls of pc.h, each a call into pc/. The first four
    // run at every register access of the driver: inline.
    std::uint8_t inportb(std::uint16_t port)
    {
        sync();
        return portRead(port);
    }
    void outportb(std::uint16_t port, std::uint8_t value)
    {
        portWrite(port, value);
        sync();
    }
    void disable()
    {
        sync();
        interruptFlag_ = false;
    }
    void enable()
    {
        interruptFlag_ = true;
        // The 8259 has latched every edge meanwhile: only a request it
        // holds can go through now.
        if (pic_.pending() >= 0)
            changed_ = true;
        sync();
    }
    InterruptHandler getvect(int vector);
    void setvect(int vector, InterruptHandler handler);
    std::uint16_t peekBios(std::uint16_t offset);
    std::int32_t ticks();

    // Lines: COM1/COM2 from RDS_COM1/RDS_COM2 (defaults /dev/ttyS0, /dev/ttyS1
    // while unset). The first call into pc/ (open()) names the ports: a
    // device path or "sim" puts the port's base in the COM table and leaves
    // the UART unconnected, "" or "none" means no port (COM table word 0).
    // openDevices() then gives each device path a HostLine, which keeps
    // trying a device it cannot have yet and takes the UART's settings of
    // the moment; attachLine gives a "sim" port its in-process line. So
    // nothing of a device is touched during static initialisation, where the
    // driver's objects are built, nor by a program that ends before it runs
    // (--help). openFromEnvironment() does both at once, again.
    void open()
    {
        if (!opened_)
            openFirst();
    }
    void openDevices();
    void openFromEnvironment();
    bool openDevice(int com, const std::string& path);
    void attachLine(int com, LineBackend* line);
    LineBackend* line(int com);
    std::string deviceError(int com) const;
    bool simulated(int com) const { return simulated_[index(com)]; }
    void release();

    TIdleWaitInfo idleWait();
    void lineReadable();
    void beginReceiveWait(unsigned characters, std::int64_t sinceNs, std::int32_t giveUpTick);
    void endReceiveWait() { receiveWait_ = false; }
    void deliverPending();

    // The clock without stepping a TestClock (read afresh).
    std::int64_t nowNs();
    std::int32_t currentTick();
    std::int64_t tickDeadlineNs(std::int32_t tick) const;

    void pokeBios(std::uint16_t offset, std::uint16_t value);
    Uart8250& uart(int com) { return uarts_[index(com)]; }
    Pic8259& pic() { return pic_; }
    bool interruptsEnabled() const { return interruptFlag_; }
    unsigned refusedPortAccesses() const { return refused_; }
    bool abortOnRefusedPort = false;

    // Back to the state after start-up, for tests: lines detached (owned
    // devices released), every register, vector and BIOS word reset.
    void reset();

private:
    static constexpr unsigned clockAccessBudget = 64;
    static constexpr std::int64_t notServiced = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t notDue = std::numeric_limits<std::int64_t>::max();

    static int index(int com) { return com == 2 ? 1 : 0; }
    void openFirst();
    void nameFromEnvironment();
    // pc's clock for a call into pc/ (see above), and a fresh reading of
    // it. pollClock() is the clock for an access to a UART, which counts
    // towards the next reading.
    std::int64_t clock()
    {
        if (TestClock* c = TestClock::current())
            return c->now();
        return clockStale_ ? readClock() : clockNs_;
    }
    std::int64_t pollClock()
    {
        if (TestClock* c = TestClock::current())
            return c->now();
        return clockStale_ || --accessesLeft_ == 0 ? readClock() : clockNs_;
    }
    std::int64_t readClock();
    std::int32_t tickAt(std::int64_t ns) const;
    // The earliest serviceDue() of the lines: a line that moves its own
    // sooner lowers detail::earliestServiceDue at once; once the machine
    // has looked at the lines it takes it up to theirs again.
    void noteLinesDue()
    {
        std::int64_t due = notDue;
        for (const Uart8250& u : uarts_)
            if (u.line() && u.line()->serviceDue() < due)
                due = u.line()->serviceDue();
        detail::earliestServiceDue = due;
    }
    void sync()
    {
        if (inInterrupt_ || syncing_)
            return;
        const std::int64_t now = clock();
        if (changed_ || now >= detail::earliestServiceDue)
            syncAt(now);
        // else no event: nothing can have changed since the last call
    }
    void syncAt(std::int64_t now);
    // The line of uarts_[i] hears the time before it is asked anything.
    void tellTime(int i)
    {
        const LineBackend* line = uarts_[i].line();
        if (!line || inInterrupt_)
            return;  // inside the handler the lines keep the time of the delivery
        const std::int64_t now = pollClock();
        if (heardAt_[i] == now)
            return;
        // Past its deadline (the clock was read just now), what the line
        // takes in is delivered at the next call.
        if (now >= line->serviceDue())
            changed_ = true;
        heardAt_[i] = now;
        uarts_[i].hear(now);
    }
    void deliverInterrupts();
    // The UART's registers inline, the rest (the 8259, the DMA controller's
    // ports, nothing) out of line.
    std::uint8_t portRead(std::uint16_t port)
    {
        for (int i = 0; i < comPorts; ++i) {
            Uart8250& u = uarts_[i];
            if (u.decodes(port)) {
                tellTime(i);
                const std::uint8_t v = u.read(static_cast<std::uint16_t>(port - u.base()));
                changed_ = u.takeChanged() || changed_;
                return v;
            }
        }
        return otherPortRead(port);
    }
    void portWrite(std::uint16_t port, std::uint8_t value)
    {
        for (int i = 0; i < comPorts; ++i) {
            Uart8250& u = uarts_[i];
            if (u.decodes(port)) {
                tellTime(i);
                u.write(static_cast<std::uint16_t>(port - u.base()), value);
                changed_ = u.takeChanged() || changed_;
                return;
            }
        }
        otherPortWrite(port, value);
    }
    std::uint8_t otherPortRead(std::uint16_t port);
    void otherPortWrite(std::uint16_t port, std::uint8_t value);
    void refuse(const char* access, std::uint16_t port);
    void startupDefaults();

    Uart8250 uarts_[comPorts]{{0x3F8, 4}, {0x2F8, 3}};
    Pic8259 pic_;
    InterruptHandler vectors_[256]{};
    std::uint8_t bda_[256]{};
    bool interruptFlag_ = true;
    bool inInterrupt_ = false;
    bool syncing_ = false;
    bool opened_ = false;
    bool simulated_[comPorts]{};
    std::string devicePaths_[comPorts];  // named, for openDevices()
    bool devicesOpened_ = false;
    std::unique_ptr<HostLine> hostLines_[comPorts];
    unsigned refused_ = 0;
    std::int64_t epochNs_;
    // The clock (see clock()) and the events of the calls into pc/.
    std::int64_t clockNs_ = 0;
    bool clockStale_ = true;  // the loop may have slept since it was read
    unsigned accessesLeft_ = clockAccessBudget;
    std::int64_t heardAt_[comPorts]{notServiced, notServiced};  // the clock each line last heard
    bool changed_ = true;  // something delivery depends on has changed since the last look
    // The driver's receive wait (beginReceiveWait).
    bool receiveWait_ = false;
    unsigned waitCharacters_ = 0;
    std::int64_t waitSinceNs_ = 0;
    std::int32_t giveUpTick_ = 0;
    LineBackend* watched_ = nullptr;  // the line whose descriptor idleWait() named
};

namespace detail {
// The machine once it has been opened; null before (constant-initialised,
// so valid during static initialisation).
inline Machine* openedMachine = nullptr;
Machine& firstUse();
}  // namespace detail

// The one machine, opened on first use.
inline Machine& machine()
{
    if (Machine* m = detail::openedMachine)
        return *m;
    return detail::firstUse();
}

namespace detail {
// Whether the machine opens host devices at start. The pc library says yes;
// the pc_testing library, linked into test programs, overrides this with no,
// so that no test touches a real serial port even during static
// initialisation (COM1 and COM2 are then unconnected UARTs).
bool hostDevicesAtStart();
}  // namespace detail

}  // namespace pc

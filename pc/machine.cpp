#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>

#include "pc/testclock.h"
#include "pc/tickclock.h"

namespace pc {

namespace detail {
// Weak, so that pc_testing's definition replaces it in test programs.
[[gnu::weak]] bool hostDevicesAtStart()
{
    return true;
}
}  // namespace detail

namespace {
constexpr int maxDeliveriesPerCall = 1 << 20;  // a bound against a handler that never ends the stream

Machine* createMachine()
{
    // Never destroyed: callers in other static destructors may still come.
    // The devices are released by an exit handler instead.
    auto* m = new Machine;
    std::atexit([] { machine().release(); });
    return m;
}
}  // namespace

Machine& detail::firstUse()
{
    static Machine* m = createMachine();
    // Outside the static's initialiser, so that a line calling back into
    // pc/ while it opens finds a machine; open() marks itself done first.
    m->open();
    openedMachine = m;
    return *m;
}

Machine::Machine() : epochNs_(monotonicNs())
{
    startupDefaults();
}

void Machine::startupDefaults()
{
    abortOnRefusedPort = !detail::hostDevicesAtStart();
    if (!detail::hostDevicesAtStart()) {
        pokeBios(0x0000, uarts_[0].base());
        pokeBios(0x0002, uarts_[1].base());
    }
}

// ---- clock ----

std::int64_t Machine::readClock()
{
    clockNs_ = monotonicNs();
    clockStale_ = false;
    accessesLeft_ = clockAccessBudget;
    return clockNs_;
}

std::int64_t Machine::nowNs()
{
    if (TestClock* c = TestClock::current())
        return c->now();
    return readClock();
}

std::int32_t Machine::tickAt(std::int64_t ns) const
{
    if (!TestClock::current())
        ns -= epochNs_;
    return static_cast<std::int32_t>(ticksAt(static_cast<std::uint64_t>(ns < 0 ? 0 : ns)));
}

std::int32_t Machine::currentTick()
{
    return tickAt(nowNs());
}

std::int64_t Machine::tickDeadlineNs(std::int32_t tick) const
{
    const auto start = static_cast<std::int64_t>(tickStartNs(static_cast<std::uint64_t>(tick < 0 ? 0 : tick)));
    return TestClock::current() ? start : epochNs_ + start;
}

std::int32_t Machine::ticks()
{
    if (TestClock* c = TestClock::current())
        c->advance(c->step());  // whoever watches the clock moves it on
    // The driver's own reading of the time: always afresh, so that its
    // time-outs are exact.
    const std::int32_t tick = tickAt(nowNs());
    // From the give-up tick on, the driver reads the clock to decide its
    // time-out: what has reached the host by now must be in first.
    if (receiveWait_ && !inInterrupt_ && tick >= giveUpTick_) {
        for (int i = 0; i < comPorts; ++i)
            if (uarts_[i].line() && uarts_[i].receiveInterruptEnabled()) {
                tellTime(i);
                uarts_[i].handOver();
                uarts_[i].line()->look();
            }
        changed_ = true;
    }
    sync();
    return tick;
}

// ---- the synchronous interrupt ----

void Machine::syncAt(std::int64_t now)
{
    syncing_ = true;
    for (int i = 0; i < comPorts; ++i) {
        Uart8250& u = uarts_[i];
        if (!u.line())
            continue;
        if (now >= u.line()->serviceDue()) {
            heardAt_[i] = now;
            u.service(now);
        } else {
            u.fetch();
        }
    }
    deliverInterrupts();
    // Delivery has just looked at all of it, the handler's own accesses too.
    changed_ = false;
    for (Uart8250& u : uarts_)
        u.takeChanged();
    noteLinesDue();
    syncing_ = false;
}

void Machine::deliverInterrupts()
{
    for (int n = 0; n < maxDeliveriesPerCall; ++n) {
        for (Uart8250& u : uarts_)
            pic_.setLine(u.irq(), u.interruptLine());
        if (!interruptFlag_)
            return;
        const int irq = pic_.pending();
        if (irq < 0)
            return;
        const InterruptHandler handler = vectors_[Pic8259::vectorBase + irq];
        if (!handler)
            return;  // nobody to call: the request stays
        pic_.acknowledge(irq);
        const bool flag = interruptFlag_;
        interruptFlag_ = false;  // the interrupt gate clears IF
        inInterrupt_ = true;
        handler();
        inInterrupt_ = false;
        interruptFlag_ = flag;  // IRET
        // INTR drops when the handler has read the character; the next one
        // to arrive raises it again, a fresh edge for the 8259.
        for (Uart8250& u : uarts_)
            pic_.setLine(u.irq(), u.interruptLine());
        for (Uart8250& u : uarts_)
            u.fetch();
    }
}

// ---- ports ----

void Machine::refuse(const char* access, std::uint16_t port)
{
    ++refused_;
    std::fprintf(stderr, "pc: refused %s of I/O port %u: it belongs to the DMA controller, not to a UART\n",
                 access, static_cast<unsigned>(port));
    if (abortOnRefusedPort)
        std::abort();
}

std::uint8_t Machine::otherPortRead(std::uint16_t port)
{
    if (port <= 6) {
        refuse("a read", port);
        return 0xFF;
    }
    if (port == 0x20 || port == 0x21)
        return pic_.read(port);
    return 0xFF;  // nothing answers: the bus floats high
}

void Machine::otherPortWrite(std::uint16_t port, std::uint8_t value)
{
    if (port <= 6) {
        refuse("a write", port);
        return;
    }
    if (port == 0x20 || port == 0x21) {
        pic_.write(port, value);
        changed_ = true;  // a mask or an end of interrupt: a request may go through now
    }
}

InterruptHandler Machine::getvect(int vector)
{
    sync();
    return vectors_[vector & 0xFF];
}

void Machine::setvect(int vector, InterruptHandler handler)
{
    vectors_[vector & 0xFF] = handler;
    changed_ = true;
    sync();
}

std::uint16_t Machine::peekBios(std::uint16_t offset)
{
    sync();
    if (offset >= sizeof bda_ - 1)
        return 0;
    return static_cast<std::uint16_t>(bda_[offset] | (bda_[offset + 1] << 8));
}

void Machine::pokeBios(std::uint16_t offset, std::uint16_t value)
{
    if (offset >= sizeof bda_ - 1)
        return;
    bda_[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bda_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// ---- lines ----

void Machine::openFirst()
{
    opened_ = true;
    if (detail::hostDevicesAtStart())
        nameFromEnvironment();
}

void Machine::nameFromEnvironment()
{
    static const char* const variables[comPorts] = {"RDS_COM1", "RDS_COM2"};
    static const char* const defaults[comPorts] = {"/dev/ttyS0", "/dev/ttyS1"};
    devicesOpened_ = false;
    for (int i = 0; i < comPorts; ++i) {
        const char* value = std::getenv(variables[i]);
        const std::string name = value ? value : defaults[i];
        attachLine(i + 1, nullptr);
        devicePaths_[i].clear();
        simulated_[i] = false;
        if (name.empty() || name == "none")
            continue;  // a PC without the port: the driver finds a 0 in the COM table
        // The port is there whether or not its device can be had yet (see
        // openDevice).
        pokeBios(static_cast<std::uint16_t>(2 * i), uarts_[i].base());
        if (name == "sim")
            simulated_[i] = true;
        else
            devicePaths_[i] = name;
    }
}

void Machine::openDevices()
{
    open();
    if (devicesOpened_)
        return;
    devicesOpened_ = true;
    for (int i = 0; i < comPorts; ++i)
        if (!devicePaths_[i].empty())
            openDevice(i + 1, devicePaths_[i]);
}

void Machine::openFromEnvironment()
{
    nameFromEnvironment();
    openDevices();
}

bool Machine::openDevice(int com, const std::string& path)
{
    const int i = index(com);
    attachLine(com, nullptr);
    simulated_[i] = false;
    // The port is there whether or not its device can be had yet: the
    // driver reads the COM table once, at start, and a device that comes
    // later (or is given up by another program) must find the port in use.
    // Until then the UART's line is silent and the host line keeps trying.
    auto host = std::make_unique<HostLine>(path, nowNs());
    const bool open = host->isOpen();
    uarts_[i].attach(host.get());
    hostLines_[i] = std::move(host);
    pokeBios(static_cast<std::uint16_t>(2 * i), uarts_[i].base());
    heardAt_[i] = notServiced;
    changed_ = true;
    return open;
}

std::string Machine::deviceError(int com) const
{
    const LineBackend* line = uarts_[index(com)].line();
    return line ? line->problem() : std::string();
}

void Machine::attachLine(int com, LineBackend* line)
{
    const int i = index(com);
    if (watched_ == uarts_[i].line())
        watched_ = nullptr;
    uarts_[i].attach(line);
    if (hostLines_[i] && hostLines_[i].get() != line)
        hostLines_[i].reset();  // releases the device
    pokeBios(static_cast<std::uint16_t>(2 * i), line ? uarts_[i].base() : 0);
    heardAt_[i] = notServiced;  // the new line hears the time at its first access
    changed_ = true;
    sync();
}

LineBackend* Machine::line(int com)
{
    return uarts_[index(com)].line();
}

void Machine::release()
{
    for (Uart8250& u : uarts_)
        u.handOver();  // what the driver wrote last still goes out
    for (auto& host : hostLines_)
        if (host)
            host->release();
}

void Machine::deliverPending()
{
    clockStale_ = true;
    changed_ = true;
    sync();
}

void Machine::beginReceiveWait(unsigned characters, std::int64_t sinceNs, std::int32_t giveUpTick)
{
    receiveWait_ = true;
    waitCharacters_ = characters > 0 ? characters : 1;
    waitSinceNs_ = sinceNs;
    giveUpTick_ = giveUpTick;
}

void Machine::lineReadable()
{
    clockStale_ = true;  // the loop has slept
    if (watched_ != nullptr)
        watched_->readable();
}

TIdleWaitInfo Machine::idleWait()
{
    // What the loop may sleep for counts from now, to the nanosecond.
    clockStale_ = true;
    sync();
    TIdleWaitInfo w;
    const auto sooner = [&w](std::int64_t d) {
        if (d >= 0 && (w.deadlineNs < 0 || d < w.deadlineNs))
            w.deadlineNs = d;
    };
    watched_ = nullptr;
    bool listening = false;
    for (int i = 0; i < comPorts; ++i) {
        Uart8250& u = uarts_[i];
        if (!u.line())
            continue;
        tellTime(i);
        u.handOver();  // the loop is about to sleep: the line sends what it has
        DriverWait d;
        d.listening = u.receiveInterruptEnabled();
        if (d.listening && receiveWait_) {
            d.characters = waitCharacters_;
            d.sinceNs = waitSinceNs_;
            d.giveUpNs = tickDeadlineNs(giveUpTick_);
        }
        const TIdleWaitInfo lw = u.line()->idleWait(d);
        // One descriptor can be watched: the one of the port being listened on, else any.
        if (lw.fd >= 0 && (w.fd < 0 || d.listening)) {
            w.fd = lw.fd;
            watched_ = u.line();
        }
        sooner(lw.deadlineNs);
        listening = listening || d.listening;
    }
    // A driver that listens without saying what for still counts its
    // time-out in ticks: wake it at the next tick so that it ends on time.
    if (listening && !receiveWait_)
        sooner(tickDeadlineNs(tickAt(clock()) + 1));
    clockStale_ = true;  // the loop sleeps now: the next call reads the clock again
    return w;
}

void Machine::reset()
{
    for (int i = 0; i < comPorts; ++i) {
        uarts_[i].attach(nullptr);
        hostLines_[i].reset();
        uarts_[i].reset();
        simulated_[i] = false;
    }
    pic_.reset();
    for (auto& v : vectors_)
        v = nullptr;
    for (auto& b : bda_)
        b = 0;
    interruptFlag_ = true;
    inInterrupt_ = false;
    refused_ = 0;
    receiveWait_ = false;
    watched_ = nullptr;
    clockStale_ = true;
    heardAt_[0] = heardAt_[1] = notServiced;
    changed_ = true;
    startupDefaults();
}

}  // namespace pc

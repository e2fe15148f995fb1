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
#include <memory>
#include <string>

#include "pc/hostline.h"
#include "pc/linebackend.h"
#include "pc/pc.h"
#include "pc/pic8259.h"
#include "pc/uart8250.h"

namespace pc {

class Machine {
public:
    static constexpr int comPorts = 2;

    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The Borland-style calls of pc.h, each a call into pc/.
    std::uint8_t inportb(std::uint16_t port);
    void outportb(std::uint16_t port, std::uint8_t value);
    void disable();
    void enable();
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

    // The clock without stepping a TestClock.
    std::int64_t nowNs() const;
    std::int32_t currentTick() const;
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
    static int index(int com) { return com == 2 ? 1 : 0; }
    void openFirst();
    void nameFromEnvironment();
    void sync();
    void deliverInterrupts();
    std::uint8_t portRead(std::uint16_t port);
    void portWrite(std::uint16_t port, std::uint8_t value);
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
    // The driver's receive wait (beginReceiveWait).
    bool receiveWait_ = false;
    unsigned waitCharacters_ = 0;
    std::int64_t waitSinceNs_ = 0;
    std::int32_t giveUpTick_ = 0;
    LineBackend* watched_ = nullptr;  // the line whose descriptor idleWait() named
};

// The one machine, opened on first use.
Machine& machine();

namespace detail {
// Whether the machine opens host devices at start. The pc library says yes;
// the pc_testing library, linked into test programs, overrides this with no,
// so that no test touches a real serial port even during static
// initialisation (COM1 and COM2 are then unconnected UARTs).
bool hostDevicesAtStart();
}  // namespace detail

}  // namespace pc

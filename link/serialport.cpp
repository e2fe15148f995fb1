#include "link/serialport.h"

#include "link/commtask.h"
#include "pc/pc.h"
#include "pc/platform.h"

namespace {

// UART registers, as offsets from the base.
constexpr std::uint16_t rbrThr = 0;  // receive buffer / transmit holding (divisor low with DLAB)
constexpr std::uint16_t ier = 1;     // interrupt enable (divisor high with DLAB)
constexpr std::uint16_t iir = 2;
constexpr std::uint16_t lcr = 3;
constexpr std::uint16_t mcr = 4;
constexpr std::uint16_t lsr = 5;
constexpr std::uint16_t msr = 6;

constexpr std::uint8_t lcrDlab = 0x80;
constexpr std::uint8_t lsrThrEmpty = 0x20;
constexpr std::uint8_t lsrErrorBits = 0x0E;  // overrun, parity, framing
constexpr std::uint8_t msrCts = 0x10;
constexpr std::uint8_t ierReceiveData = 0x01;
constexpr std::uint8_t mcrRts = 0x02;
constexpr std::uint8_t mcrDtrOut2 = 0x09;
constexpr std::uint8_t iirReceiveData = 0x04;

constexpr std::uint16_t picCommand = 0x20;
constexpr std::uint16_t picMask = 0x21;
constexpr std::uint8_t picEndOfInterrupt = 0x20;

constexpr std::uint16_t com1Base = 0x3F8;
constexpr std::uint16_t com2Base = 0x2F8;

}  // namespace

std::uint16_t SerialPort::base_ = 0;
std::uint16_t SerialPort::buffer_[SerialPort::bufferEntries];
std::size_t SerialPort::writePos_ = 0;
std::size_t SerialPort::readPos_ = 0;
std::uint16_t SerialPort::expected_ = 0;
void (*SerialPort::savedVector_)() = nullptr;

SerialPort::SerialPort(std::uint16_t port, std::int16_t baud, Parity parity, Handshake handshakeMode)
    : handshake(handshakeMode)
{
    base_ = portBase(port);
    setBaud(baud);
    setLineControl(parity, 8, 2);
    installHandler();
    resetBuffer();
}

SerialPort::~SerialPort()
{
    // Leave the UART the way DOS programs expect to find it.
    pendingBaud = 9600;
    pendingParity = parityNone;
    pendingDataBits = 8;
    pendingStopBits = 2;
    applyPending();
    releasePort();
}

std::uint16_t SerialPort::portBase(std::uint16_t port)
{
    std::uint16_t word;
    if (port == 1)
        word = pc::peekBios(0x0000);
    else if (port == 2)
        word = pc::peekBios(0x0002);
    else
        return 0;
    return word == com1Base || word == com2Base ? word : 0;
}

// IRQ 4 for the first port's address, IRQ 3 for anything else.
int SerialPort::irqVector()
{
    return base_ == com1Base ? 0x0C : 0x0B;
}

std::uint8_t SerialPort::irqMaskBit()
{
    return base_ == com1Base ? 0x10 : 0x08;
}

int SerialPort::setBaud(std::int16_t rate)
{
    if (rate <= 0 || base_ == 0)
        return -1;
    const std::uint32_t divisor = 115200u / static_cast<std::uint32_t>(rate);
    if (divisor > 0xFFFF)
        return -1;  // 1 baud: the latch has only 16 bits
    pc::disable();
    const std::uint8_t saved = pc::inportb(base_ + lcr);
    pc::outportb(base_ + lcr, saved | lcrDlab);
    pc::outportb(base_ + rbrThr, static_cast<std::uint8_t>(divisor & 0xFF));
    pc::outportb(base_ + ier, static_cast<std::uint8_t>(divisor >> 8));
    pc::outportb(base_ + lcr, saved);
    pc::enable();
    return 0;
}

int SerialPort::setLineControl(std::uint16_t parity, std::uint16_t dataBits, std::uint16_t stopBits)
{
    if (base_ == 0 || dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2) ||
        (parity != parityNone && parity != parityOdd && parity != parityEven))
        return -1;
    const auto value = static_cast<std::uint8_t>((dataBits - 5) | (stopBits == 1 ? 0 : 4) | parity);
    pc::disable();
    pc::outportb(base_ + lcr, value);
    pc::enable();
    return 0;
}

void SerialPort::turnToTransmit()
{
    if (base_ != 0) {
        pc::disable();
        pc::outportb(picMask, pc::inportb(picMask) | irqMaskBit());
        pc::outportb(base_ + ier, 0);
        pc::enable();
        pc::outportb(base_ + mcr, mcrRts);
        if (handshake != noHandshake)
            while ((pc::inportb(base_ + msr) & msrCts) == 0)
                commYield();
    }
    applyPending();
}

void SerialPort::turnToReceive()
{
    if (base_ == 0)
        return;
    pc::disable();
    pc::outportb(base_ + ier, ierReceiveData);
    pc::outportb(picMask, pc::inportb(picMask) & static_cast<std::uint8_t>(~irqMaskBit()));
    pc::outportb(base_ + mcr, mcrDtrOut2);
    pc::enable();
}

void SerialPort::putChar(std::uint8_t byte)
{
    if (base_ == 0)
        return;
    while ((pc::inportb(base_ + lsr) & lsrThrEmpty) == 0)
        commYield();
    pc::disable();
    pc::outportb(base_ + rbrThr, byte);
    pc::enable();
}

void SerialPort::putCharNoYield(std::uint8_t byte)
{
    if (base_ == 0)
        return;
    while ((pc::inportb(base_ + lsr) & lsrThrEmpty) == 0) {
    }
    pc::disable();
    pc::outportb(base_ + rbrThr, byte);
    pc::enable();
}

namespace {

// The platform hears of the wait until receive() returns, however it
// returns (a task that is stopped unwinds through here).
struct ReceiveWait {
    bool said = false;
    ~ReceiveWait()
    {
        if (said)
            pc::endReceiveWait();
    }
};

}  // namespace

void SerialPort::expect(std::uint16_t count)
{
    if (count > expected_)
        expected_ = count;
}

std::uint16_t SerialPort::receive(std::int32_t timeout)
{
    const auto take = [] {
        if (expected_ > 0)
            --expected_;
        return buffer_[readPos_++];
    };
    // An entry already in the buffer is taken at once: no time-out can be
    // decided, so the clock is not read for it (most entries of a reply).
    if (readPos_ < writePos_)
        return take();
    const std::int32_t start = pc::ticks();
    const std::int64_t since = pc::nowNs();
    ReceiveWait wait;
    for (;;) {
        // Data first, then the clock: an entry that is there when the task
        // runs again is taken even if the time-out passed meanwhile.
        if (readPos_ < writePos_)
            return take();
        const std::int32_t elapsed = pc::ticks() - start;
        // Reading the clock is also where a character that came in while the
        // user interface ran is handed to the interrupt (and, from the
        // give-up tick on, where the line looks at its device): look again first.
        if (readPos_ < writePos_)
            return take();
        if (elapsed > timeout)
            return timedOut;
        if (!wait.said && base_ != 0) {
            // The buffer is empty: every entry announced is still to come.
            pc::beginReceiveWait(expected_, since, start + timeout + 1);
            wait.said = true;
        }
        commYield();
    }
}

void SerialPort::resetBuffer()
{
    readPos_ = 0;
    writePos_ = 0;
    expected_ = 0;
}

void SerialPort::applyPending()
{
    if (pendingBaud != 0) {
        setBaud(static_cast<std::int16_t>(pendingBaud & 0xFFFF));
        pendingBaud = 0;
    }
    if (pendingDataBits != 0) {
        setLineControl(pendingParity, pendingDataBits, pendingStopBits);
        pendingDataBits = 0;
    }
    if (pendingPort != 0) {
        selectPort(pendingPort);
        pendingPort = 0;
    }
    resetBuffer();
}

void SerialPort::installHandler()
{
    if (base_ == 0)
        return;
    // Installing twice must not make our own routine the one to restore.
    const pc::InterruptHandler current = pc::getvect(irqVector());
    if (current != receiveInterrupt)
        savedVector_ = current;
    pc::setvect(irqVector(), receiveInterrupt);
}

void SerialPort::releasePort()
{
    if (base_ == 0)
        return;
    pc::disable();
    pc::outportb(picMask, pc::inportb(picMask) | irqMaskBit());
    pc::outportb(base_ + ier, 0);
    pc::enable();
    pc::outportb(base_ + mcr, 0);
    pc::setvect(irqVector(), savedVector_);
}

int SerialPort::selectPort(std::uint16_t port)
{
    const std::uint16_t newBase = portBase(port);
    if (newBase == 0)
        return -1;
    releasePort();
    resetBuffer();
    base_ = newBase;
    installHandler();
    return 0;
}

int SerialPort::requestPort(std::uint16_t port)
{
    if (portBase(port) == 0)
        return -1;
    pendingPort = port;
    return 0;
}

std::string SerialPort::lineProblem()
{
    if (base_ == 0)
        return {};
    // The PC's UART at 0x3F8 is the one behind RDS_COM1, 0x2F8 the one behind RDS_COM2.
    const int com = base_ == com1Base ? 1 : 2;
    const std::string problem = pc::deviceError(com);
    return problem.empty() ? problem : "COM" + std::to_string(com) + ": " + problem;
}

void SerialPort::receiveInterrupt()
{
    pc::disable();
    if (base_ != 0) {
        const std::uint8_t id = pc::inportb(base_ + iir);
        if ((id & 7) == iirReceiveData && writePos_ < bufferEntries) {
            const std::uint8_t data = pc::inportb(base_ + rbrThr);
            const std::uint8_t status = pc::inportb(base_ + lsr);
            buffer_[writePos_] = static_cast<std::uint16_t>(data | ((status & lsrErrorBits) << 8));
            ++writePos_;
        }
    }
    pc::outportb(picCommand, picEndOfInterrupt);
    pc::enable();
}

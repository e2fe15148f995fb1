// SerialPort: the driver of the PC's 8250/16450 UART on the half-duplex line
// to the RDS coder.
//
// Reception is interrupt driven into one large linear buffer that is emptied
// at every turn to sending; transmission is polled a byte at a time. Every
// wait (transmitter, CTS, received data) yields the running task through
// commYield(), so the user interface stays live while a frame is on the wire.
//
// The UART, its buffer and its interrupt wiring are class-wide: exactly one
// SerialPort is in use at a time (coderPort in the programs). The object
// itself only holds the handshake flag and the settings pending for the next
// turn to sending.
//
// Failure behaviour: set-up operations return 0 or -1 and leave the UART as
// it was on -1. With no port found (base 0) nothing touches an I/O port:
// receive() always runs into its time-out, putChar() returns at once, the
// line turns and the interrupt wiring do nothing, and the handshake wait is
// skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class SerialPort {
public:
    // Parity codes of setLineControl and pendingParity: the LCR's parity
    // enable and even select bits.
    enum Parity : std::uint16_t { parityNone = 0, parityOdd = 8, parityEven = 24 };
    // Whether turnToTransmit() waits for CTS after raising RTS.
    enum Handshake : std::uint16_t { noHandshake = 0, ctsHandshake = 1 };

    // Port 1 or 2 (COM1, COM2) at baud, with parity, 8 data bits and 2 stop
    // bits: SerialPort(1, 9600, SerialPort::parityEven,
    // SerialPort::noHandshake) is the coder's line.
    SerialPort(std::uint16_t port, std::int16_t baud, Parity parity, Handshake handshake);
    // Leaves the UART at 9600 baud, 8 data bits, no parity, 2 stop bits with
    // the buffer emptied, then releasePort().
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    static constexpr std::uint16_t timedOut = 0xFFFF;  // receive()'s "nothing came"
    static constexpr std::size_t bufferEntries = 16384;

    // 0x3F8 or 0x2F8 from the BIOS COM table for port 1 or 2, else 0.
    static std::uint16_t portBase(std::uint16_t port);
    static std::uint16_t base() { return base_; }

    int setBaud(std::int16_t rate);
    int setLineControl(std::uint16_t parity, std::uint16_t dataBits, std::uint16_t stopBits);

    void turnToTransmit();
    void turnToReceive();
    void putChar(std::uint8_t byte);
    // The same without yielding: spins on the transmitter (bounded when no port).
    void putCharNoYield(std::uint8_t byte);
    // Next buffer entry: data in bits 0..7, LSR error bits (LSR & 0x0E) in 8..15;
    // timedOut when none came within timeout ticks.
    std::uint16_t receive(std::int32_t timeout);
    // At least count more entries will be taken with receive() before
    // anything else is done with them (a larger count said before stands).
    // While it waits, receive() tells the platform how many characters are
    // still to come, so that the user interface is not woken for each of
    // them: none of k characters can be complete before k character times.
    // A hint only: what is received, and when a time-out is decided, stay
    // exactly as they are. Forgotten at the next turn to sending.
    static void expect(std::uint16_t count);
    static void expectNothing() { expected_ = 0; }
    static std::uint16_t expected() { return expected_; }
    void resetBuffer();
    void applyPending();
    void installHandler();
    void releasePort();
    int selectPort(std::uint16_t port);
    int requestPort(std::uint16_t port);

    // Entered through the port's interrupt vector.
    static void receiveInterrupt();

    // Unread entries in the receive buffer.
    static std::size_t available() { return writePos_ - readPos_; }

    // Why the port's line does not carry the coder's characters, for the
    // operator: the port and what keeps its host device from us ("COM1: open
    // /dev/ttyUSB0: No such file or directory") or what of the format the
    // device did not take ("COM1: tcsetattr /dev/ttyUSB0: 2 stop bits not
    // taken"); "" while the device carries the format, for an in-process
    // line and with no port.
    static std::string lineProblem();

    Handshake handshake;
    std::uint32_t pendingBaud = 0;
    std::uint16_t pendingPort = 0;
    std::uint16_t pendingParity = 0;
    std::uint16_t pendingDataBits = 0;
    std::uint16_t pendingStopBits = 0;

private:
    static int irqVector();
    static std::uint8_t irqMaskBit();

    static std::uint16_t base_;
    static std::uint16_t buffer_[bufferEntries];
    static std::size_t writePos_;  // advanced only by receiveInterrupt
    static std::size_t readPos_;   // advanced only by receive
    static std::uint16_t expected_;  // entries announced by expect() and not yet taken
    static void (*savedVector_)();
};

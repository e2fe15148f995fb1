// FrameChannel: command frames to the coder and the coder's answers, every
// exchange protected by a five-byte check block (see framecheck.h).
//
// A command frame is: NOT L (2 bytes, outside every check), L (2 bytes), the
// header check block, L payload bytes, the frame check block. The running
// check is reset by beginFrame() just before L and from there takes every
// byte that crosses the line in either direction, in line order; check
// blocks never enter it. Every check block sent or expected is the running
// check at that moment.
//
// Each step settles a LinkError code in `error` and hands it to onError()
// from inside the operation. The base
// onError() does nothing; the communication task's override reports the
// error and abandons the exchange (it does not return). Get operations,
// readCheck(), verifyCheck() and endCommand() return the code they settled; a
// value read is valid only when that is 0. Sends cannot fail at this level.
//
// The channel does not own the port; the port must outlive it.
#pragma once
#include <cstdint>

#include "link/framecheck.h"
#include "link/serialport.h"

// The codes travel as 16-bit words (a TxRequest's transmit() returns one),
// hence an unscoped enum; each has a name for the operator (see
// CommTask::errorName).
enum LinkError : std::uint16_t {
    linkNoError = 0,
    linkNoResponse = 1,      // a byte did not come within the time-out
    linkCharError = 2,       // a byte came with an overrun, parity or framing error
    linkIllegalCheck = 3,    // the coder's check block differs from ours
    linkNoOffset = 4,        // an offset was asked for but the blocks agree
    linkIllegalOffset = 5,   // not settled by the channel itself
    linkErrorCodes           // how many there are; not a code
};

class FrameChannel {
public:
    explicit FrameChannel(SerialPort& port);
    virtual ~FrameChannel() = default;
    FrameChannel(const FrameChannel&) = delete;
    FrameChannel& operator=(const FrameChannel&) = delete;

    // Turn to sending and write the first nine bytes of a frame of L payload bytes.
    void beginFrame(std::uint16_t length);
    void putByte(std::uint8_t byte);
    void putBytes(const void* bytes, std::uint16_t count);
    void putWords(const std::uint16_t* words, std::uint16_t count);  // high byte first
    void putLongs(const std::uint32_t* longs, std::uint16_t count);  // most significant first
    void sendCheck();
    // Send the frame check block, turn to receiving and check the coder's
    // five-byte acknowledgement (time-out 50 ticks from here on).
    LinkError endCommand();
    void turnToTransmit();
    void turnToReceive();

    // At least count more bytes will be received before anything is done
    // with them: the reader of a reply that knows how long the rest is at
    // least says so, and the user interface is not woken before they can
    // all be in (SerialPort::expect). Nothing changes on the line.
    void expect(std::uint16_t count);

    LinkError getByte(std::uint8_t& byte);
    LinkError getWord(std::uint16_t& word);
    LinkError getLong(std::uint32_t& value);
    LinkError readCheck();
    LinkError verifyCheck();
    void resetCheck();
    // Discard input until the line has been silent for more than 2 ticks.
    LinkError drain(LinkError code);
    // Trailing bytes that the coder conveyed inside its check block.
    LinkError getOffsetByte(std::uint8_t& byte);
    LinkError getOffsetWord(std::uint16_t& word);
    void adoptCheck();

    LinkError error = linkNoError;
    framecheck::Block received{};  // R0..R4: the coder's last check block
    framecheck::Block check{};     // S0..S4: the running check
    std::int32_t timeout = 2;      // per-byte receive time-out in ticks

protected:
    virtual void onError(LinkError code);

private:
    LinkError settle(std::uint16_t entry);
    void enter(std::uint8_t byte) { framecheck::enter(check, byte); }

    SerialPort& port_;
};

#include "link/framechannel.h"

FrameChannel::FrameChannel(SerialPort& port) : port_(port)
{
    resetCheck();
}

void FrameChannel::onError(LinkError) {}

void FrameChannel::beginFrame(std::uint16_t length)
{
    turnToTransmit();
    const auto complement = static_cast<std::uint16_t>(~length);
    putByte(static_cast<std::uint8_t>(complement >> 8));
    putByte(static_cast<std::uint8_t>(complement & 0xFF));
    resetCheck();  // the complement word is outside every check
    putByte(static_cast<std::uint8_t>(length >> 8));
    putByte(static_cast<std::uint8_t>(length & 0xFF));
    sendCheck();
}

void FrameChannel::putByte(std::uint8_t byte)
{
    port_.putChar(byte);
    enter(byte);
}

void FrameChannel::putBytes(const void* bytes, std::uint16_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::uint16_t i = 0; i < count; ++i)
        putByte(p[i]);
}

void FrameChannel::putWords(const std::uint16_t* words, std::uint16_t count)
{
    for (std::uint16_t i = 0; i < count; ++i) {
        putByte(static_cast<std::uint8_t>(words[i] >> 8));
        putByte(static_cast<std::uint8_t>(words[i] & 0xFF));
    }
}

void FrameChannel::putLongs(const std::uint32_t* longs, std::uint16_t count)
{
    for (std::uint16_t i = 0; i < count; ++i)
        for (int shift = 24; shift >= 0; shift -= 8)
            putByte(static_cast<std::uint8_t>(longs[i] >> shift));
}

void FrameChannel::sendCheck()
{
    for (std::uint8_t b : check)
        port_.putChar(b);
}

LinkError FrameChannel::endCommand()
{
    timeout = 50;
    sendCheck();
    turnToReceive();
    readCheck();
    return verifyCheck();
}

void FrameChannel::turnToTransmit()
{
    port_.turnToTransmit();
}

void FrameChannel::turnToReceive()
{
    port_.turnToReceive();
}

// The code of one receive entry: linkNoResponse for a time-out,
// linkCharError for line-status error bits, else linkNoError. Sets `error`; reports failures at once.
LinkError FrameChannel::settle(std::uint16_t entry)
{
    if (entry == SerialPort::timedOut)
        error = linkNoResponse;
    else if ((entry >> 8) != 0)
        error = linkCharError;
    else
        error = linkNoError;
    if (error != linkNoError)
        onError(error);
    return error;
}

void FrameChannel::expect(std::uint16_t count)
{
    SerialPort::expect(count);
}

LinkError FrameChannel::getByte(std::uint8_t& byte)
{
    const std::uint16_t entry = port_.receive(timeout);
    settle(entry);
    byte = static_cast<std::uint8_t>(entry & 0xFF);
    enter(byte);
    return error;
}

LinkError FrameChannel::getWord(std::uint16_t& word)
{
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    expect(2);
    if (getByte(high) != linkNoError)
        return error;
    if (getByte(low) != linkNoError)
        return error;
    word = static_cast<std::uint16_t>(high << 8 | low);
    return linkNoError;
}

LinkError FrameChannel::getLong(std::uint32_t& value)
{
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    expect(4);
    if (getWord(high) != linkNoError)
        return error;
    if (getWord(low) != linkNoError)
        return error;
    value = static_cast<std::uint32_t>(high) << 16 | low;
    return linkNoError;
}

LinkError FrameChannel::readCheck()
{
    if (error != linkNoError)
        return drain(error);
    expect(static_cast<std::uint16_t>(received.size()));
    for (auto& r : received) {
        const std::uint16_t entry = port_.receive(timeout);
        r = static_cast<std::uint8_t>(entry & 0xFF);
        if (settle(entry) != linkNoError)
            return drain(error);
    }
    error = linkNoError;
    onError(linkNoError);
    return linkNoError;
}

LinkError FrameChannel::verifyCheck()
{
    if (error != linkNoError)
        return drain(error);
    if (received != check) {
        drain(linkIllegalCheck);
        error = linkIllegalCheck;
        onError(error);
        return error;
    }
    error = linkNoError;
    onError(linkNoError);
    return linkNoError;
}

void FrameChannel::resetCheck()
{
    check.fill(0);
    received.fill(0);
}

LinkError FrameChannel::drain(LinkError code)
{
    // Nothing more is owed: what comes is read as it comes, until the quiet.
    SerialPort::expectNothing();
    while (port_.receive(2) != SerialPort::timedOut) {
    }
    return code;
}

LinkError FrameChannel::getOffsetByte(std::uint8_t& byte)
{
    if (received == check) {
        error = linkNoOffset;
        onError(error);
        return error;
    }
    const auto x = static_cast<std::uint8_t>(received[0] ^ check[0]);
    enter(x);
    byte = x;
    return verifyCheck();
}

LinkError FrameChannel::getOffsetWord(std::uint16_t& word)
{
    using namespace framecheck;
    if (received == check) {
        error = linkNoOffset;
        onError(error);
        return error;
    }
    // R0 + R1 = S0 + alpha^2*S1 + (1 + alpha)*x1, and 0xF4 is 1/(1 + alpha).
    const auto t = static_cast<std::uint8_t>(timesAlphaPow(check[1], 2) ^ check[0] ^ received[0] ^ received[1]);
    const auto x1 = static_cast<std::uint8_t>(timesAlphaPow(t, 2) ^ timesAlphaPow(t, 4) ^ timesAlphaPow(t, 5) ^
                                              timesAlphaPow(t, 6) ^ timesAlphaPow(t, 7));
    enter(x1);
    std::uint8_t x2 = 0;
    const LinkError code = getOffsetByte(x2);
    if (code != linkNoError)
        return code;
    word = static_cast<std::uint16_t>(x1 << 8 | x2);
    return linkNoError;
}

void FrameChannel::adoptCheck()
{
    check = received;
    if (error == linkIllegalCheck) {
        error = linkNoError;
        onError(linkNoError);
    }
}

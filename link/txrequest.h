// TxRequest: one kind of message a window sends to the coder, and the
// ready-made requests that carry one or two words.
//
// A window keeps one request object per kind of message for the whole run,
// stores the values to send in it and calls queueRequest(). The queue links
// the object (never twice) and the communication task calls transmit() when
// its turn comes; the queue never creates, copies or destroys a request.
//
// transmit() writes exactly one command frame through the channel and returns
// 0 when the item is done (the queue then drops it); anything else keeps it at
// the head of the queue, to go again after the next poll. A link error inside
// transmit() does not return at all: the task abandons the exchange and the
// item stays first.
//
// The user interface runs at every byte the task waits for, so a window may
// change a request while its frame is on the wire. The rule for every
// transmit(): copy the fields you send into locals first, then beginFrame()
// and write the frame from the copy. A request queued again while its own
// frame is going out is queued anew as soon as it has been dropped, so the
// newest values still go out.
#pragma once
#include <cstdint>

class FrameChannel;
class CommTask;

class TxRequest {
public:
    TxRequest() = default;
    virtual ~TxRequest() = default;
    TxRequest(const TxRequest&) = delete;
    TxRequest& operator=(const TxRequest&) = delete;

    virtual std::uint16_t transmit(FrameChannel& channel) = 0;

    TxRequest* next = nullptr;   // the following item while queued
    std::uint16_t queued = 0;    // 1 from queueRequest() until sent and dropped
    // Frames of this request the coder acknowledged, counted when it is
    // dropped: a sender that queued it knows its values reached the coder
    // once it is no longer queued and the count has grown since.
    std::uint32_t acknowledged = 0;

private:
    friend class CommTask;
    bool requeue_ = false;       // queued again while being transmitted
};

// Payload: one word, code | value (flags carried in an item code's low bits).
class CodeRequest : public TxRequest {
public:
    CodeRequest(std::uint16_t aCode = 0, std::uint16_t aValue = 0) : code(aCode), value(aValue) {}
    std::uint16_t transmit(FrameChannel& channel) override;
    std::uint16_t code;
    std::uint16_t value;
};

// Payload: word code, word value.
class ValueRequest : public TxRequest {
public:
    ValueRequest(std::uint16_t aCode = 0, std::uint16_t aValue = 0) : code(aCode), value(aValue) {}
    std::uint16_t transmit(FrameChannel& channel) override;
    std::uint16_t code;
    std::uint16_t value;
};

// Payload: word 0, word code (an extended sub-code), word value.
class ExtValueRequest : public TxRequest {
public:
    ExtValueRequest(std::uint16_t aCode = 0, std::uint16_t aValue = 0) : code(aCode), value(aValue) {}
    std::uint16_t transmit(FrameChannel& channel) override;
    std::uint16_t code;
    std::uint16_t value;
};

#include "link/commtask.h"

#include "link/commnotice.h"
#include "link/itemcodes.h"

CommTask::CommTask(SerialPort& port, std::size_t stackSize) : Coroutine(stackSize), FrameChannel(port) {}

CommTask::~CommTask()
{
    // Park the body at the head of a cycle: the resumes let the current wait
    // run into its time-out and the error path lead back to the head.
    flags_ |= flagStop;
    while ((flags_ & flagParked) == 0)
        if (resume(1) == -1)
            break;
}

void commYield()
{
    if (Coroutine* task = Coroutine::current())
        task->yield(1);
}

void CommTask::queueRequest(TxRequest* request)
{
    if (request == nullptr)
        return;
    if (request->queued != 0) {
        // Once in the queue is enough; but if its frame is being written right
        // now, the values just stored must go out in a frame of their own.
        if (request == transmitting_)
            request->requeue_ = true;
        return;
    }
    request->queued = 1;
    request->next = nullptr;
    *tail_ = request;
    tail_ = &request->next;
}

std::uint16_t CommTask::sendNextRequest()
{
    TxRequest* item = head_;
    if (item == nullptr)
        return 0;
    item->requeue_ = false;
    transmitting_ = item;
    const std::uint16_t result = item->transmit(*this);
    transmitting_ = nullptr;
    if (result != 0) {
        item->requeue_ = false;  // it stays first and goes again with its newest values
        return result;
    }
    head_ = item->next;
    if (head_ == nullptr)
        tail_ = &head_;
    item->next = nullptr;
    item->queued = 0;
    if (item->requeue_) {
        item->requeue_ = false;
        queueRequest(item);
    }
    return 0;
}

void CommTask::sendPoll(std::uint16_t linkState)
{
    beginFrame(4);
    putByte(0);
    putByte(item::extended);
    putByte(static_cast<std::uint8_t>(linkState >> 8));
    putByte(static_cast<std::uint8_t>(linkState & 0xFF));
    sendCheck();
    turnToReceive();
}

void CommTask::body()
{
    std::uint16_t linkState = itemvalue::linkRestart;
    for (;;) {
        if ((flags_ & flagStop) != 0) {
            flags_ |= flagParked;
            while ((flags_ & flagStop) != 0)
                commYield();
            flags_ &= static_cast<std::uint16_t>(~flagParked);
        }
        try {
            notifyCommState(linkState, nullptr);
            sendPoll(linkState);
            readReplies();
            timeout = 2;
            // At program end the windows' request objects may already be
            // gone: once a stop is asked for, no request is touched again.
            if ((flags_ & flagStop) != 0)
                continue;
            if (sendNextRequest() == 0)
                linkState = itemvalue::linkOk;
        } catch (const CycleRestart&) {
            // The exchange is abandoned where it stood; the head request (if
            // its frame failed) stays first.
            linkState = itemvalue::linkRestart;
            transmitting_ = nullptr;
        }
    }
}

void CommTask::onError(std::uint16_t code)
{
    if (code == 0)
        return;
    notifyCommError(errorName(static_cast<std::int16_t>(code)));
    error = 0;
    throw CycleRestart{};
}

void CommTask::checkFormat(bool condition)
{
    if (condition)
        return;
    notifyCommError("Format error");
    throw CycleRestart{};
}

const char* CommTask::errorName(std::int16_t code)
{
    static const char* const names[] = {
        "No error", "No response", "RC upload char error", "Illegal RC", "No RC offset", "Illegal RC offset",
    };
    if (code < 0 || code > 5)
        return "Unknown status";
    return names[code];
}

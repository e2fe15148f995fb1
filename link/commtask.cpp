#include "link/commtask.h"

#include <iterator>

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "pc/pc.h"

CommTask::CommTask(SerialPort& port, std::size_t stackSize) : Coroutine(stackSize), FrameChannel(port) {}

CommTask::~CommTask()
{
    // Park the body at the head of a cycle. A task that is waiting leaves
    // its exchange as soon as it runs again, so one resume is enough.
    flags_ |= flagStop;
    while ((flags_ & flagParked) == 0)
        if (resume(1) == -1)
            break;
}

void commYield()
{
    Coroutine* task = Coroutine::current();
    if (task == nullptr)
        return;
    task->yield(1);
    if (const auto* comm = dynamic_cast<const CommTask*>(task))
        comm->abandonIfStopping();
}

void CommTask::abandonIfStopping() const
{
    // The stop comes from the destructor, on the main flow, so the task only
    // ever meets it here. The request whose frame may be on the wire can be
    // gone by now: not one more step of its transmit() runs, and nothing of
    // the exchange is broadcast (the application is gone too).
    if ((flags_ & (flagStop | flagParked)) == flagStop)
        throw CycleRestart{};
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
            checkSilence();
            notifyCommState(linkState, nullptr);
            sendPoll(linkState);
            readReplies();
            replyReadWhole();
            timeout = 2;
            if (sendNextRequest() == 0)
                linkState = itemvalue::linkOk;
        } catch (const CycleRestart&) {
            // The exchange is abandoned where it stood (an error, or a stop);
            // the head request, if its frame was under way, stays first.
            linkState = itemvalue::linkRestart;
            transmitting_ = nullptr;
        }
    }
}

void CommTask::replyReadWhole()
{
    // The tick is read at the next check: one clock reading a cycle.
    answeredSinceCheck_ = true;
    if (!answering_) {
        answering_ = true;
        notifyCommHealth(coderAnswers);
    }
}

void CommTask::checkSilence()
{
    const std::int32_t now = pc::ticks();
    if (answeredSinceCheck_) {
        answeredSinceCheck_ = false;
        lastAnswer_ = now;
    } else if (answering_ && now - lastAnswer_ >= silentTicks) {
        answering_ = false;
        notifyCommHealth(coderSilent);
    }
}

void CommTask::onError(LinkError code)
{
    if (code == linkNoError)
        return;
    checkSilence();
    notifyCommError(errorName(static_cast<std::int16_t>(code)));
    error = linkNoError;
    throw CycleRestart{};
}

void CommTask::checkFormat(bool condition)
{
    if (condition)
        return;
    checkSilence();
    notifyCommError("Format error");
    throw CycleRestart{};
}

namespace {

struct LinkErrorName {
    LinkError code;
    const char* name;
};

// The texts the operator reads in the Communication status window.
constexpr LinkErrorName linkErrorNames[] = {
    {linkNoError, "No error"},
    {linkNoResponse, "No response"},
    {linkCharError, "RC upload char error"},
    {linkIllegalCheck, "Illegal RC"},
    {linkNoOffset, "No RC offset"},
    {linkIllegalOffset, "Illegal RC offset"},
};

constexpr bool namesEveryCodeInOrder()
{
    if (std::size(linkErrorNames) != linkErrorCodes)
        return false;
    for (std::size_t i = 0; i < std::size(linkErrorNames); ++i)
        if (linkErrorNames[i].code != i)
            return false;
    return true;
}
static_assert(namesEveryCodeInOrder(), "linkErrorNames: one entry per LinkError, in the order of the codes");

}  // namespace

const char* CommTask::errorName(std::int16_t code)
{
    if (code < 0 || code >= linkErrorCodes)
        return "Unknown status";
    return linkErrorNames[code].name;
}

// CommTask: the one background activity of both programs, the link to the
// coder. Cycle after cycle it broadcasts cmCommState, sends the poll frame
// (item 0 with the link state), reads and broadcasts the coder's reply items
// and then sends at most one queued TxRequest, which stays at the head of the
// queue until the coder has acknowledged its frame.
//
// It is a Coroutine: every wait of the serial port yields it (commYield), and
// the application's idle() resumes it once per pass. It is its own
// FrameChannel: link errors reach onError(), which broadcasts cmCommError
// with the error's name and restarts the cycle with link state 2; a reply
// that breaks the item format does the same with "Format error". Errors never
// reach anyone as return values.
//
// The broadcasts' handlers run on this task's stack; they must stay short,
// never run an event loop (it would resume the running task) and never keep a
// notice's pointers.
//
// Ownership: the queue only links requests, it never creates or destroys one.
// The task does not own the port. Destruction asks the body to park and
// resumes it until it has. At program end the windows' request objects may
// already be gone, so from the stop request on no request is touched, not
// even by the rest of its own transmit(): the exchange under way, whatever
// frame is on the wire, is abandoned at the task's next yield, without a
// broadcast and without waiting for its time-out, and the task unwinds to
// the head of its cycle and parks there. The queue is left as it is.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/coroutine.h"
#include "link/framechannel.h"
#include "link/serialport.h"
#include "link/txrequest.h"

class CommTask : public Coroutine, public FrameChannel {
public:
    // Which program's reply vocabulary applies: psctl also hears items 6, 7
    // and 240..255 and takes PS name lists with 81-byte entries.
    enum class Profile { rdsctl, psctl };

    explicit CommTask(SerialPort& port, std::size_t stackSize = Coroutine::defaultStackSize);
    ~CommTask() override;

    // Append to the transmit queue unless the request is already in it. A
    // request queued while its own frame is going out is queued anew once it
    // has been dropped. A null pointer is ignored.
    void queueRequest(TxRequest* request);

    // Name of a link error code, for cmCommError; "Unknown status" for a
    // number that is no LinkError.
    static const char* errorName(std::int16_t code);

    Profile profile = Profile::rdsctl;

    // Whether the coder answers: false once no reply sequence has come in
    // whole for silentTicks (about 0.6 s, two failed exchanges) since the
    // last one, or since the task started; true again with the next whole
    // reply. Each change is broadcast as cmCommHealth, so every window can
    // mark what it shows as unconfirmed while the coder is silent.
    static constexpr std::int32_t silentTicks = 11;
    bool coderAnswering() const { return answering_; }

    TxRequest* queueHead() const { return head_; }
    bool parked() const { return (flags_ & flagParked) != 0; }

protected:
    void body() override;
    void onError(LinkError code) override;

    void readReplies();
    void readExtReply(std::uint16_t subCode);
    std::uint16_t sendNextRequest();
    // Reject a reply that breaks the item format: "Format error", cycle restart.
    void checkFormat(bool condition);

private:
    friend void commYield();

    struct CycleRestart {};  // thrown by the error paths, caught at the head of the cycle
    enum : std::uint16_t { flagStop = 1, flagParked = 2 };

    // Back from a yield: once a stop is asked for, leave the exchange for the
    // head of the cycle (the parking loop's own yields excepted).
    void abandonIfStopping() const;

    void sendPoll(std::uint16_t linkState);
    void replyReadWhole();
    void checkSilence();
    template <std::size_t N> void readText(char (&text)[N]);
    template <class List> void readPsNames(std::uint16_t count);

    TxRequest* head_ = nullptr;
    TxRequest** tail_ = &head_;
    std::uint16_t flags_ = 0;
    TxRequest* transmitting_ = nullptr;  // the head while its transmit() runs
    bool answering_ = true;
    bool answeredSinceCheck_ = true;     // the start counts as an answer
    std::int32_t lastAnswer_ = 0;        // tick of the check after the last whole reply
};

// Yield the running task to the user interface (every wait of the serial
// driver). Outside a task it returns at once. In a CommTask that is being
// stopped it does not return: the exchange is left for the head of the cycle.
void commYield();

// The programs' instances, built during static initialisation in this order
// and destroyed in reverse (the task parks before the port is released):
// COM1, 9600 baud, even parity, no handshake. They live in their own
// translation unit; code that refers to them (or to queueRequest() below)
// brings them, and with them the host's COM1, into the program.
extern SerialPort coderPort;
extern CommTask commTask;

// Queue a request on commTask.
void queueRequest(TxRequest* request);

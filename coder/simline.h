// SimLine: the simulated coder as the line behind a PC UART, in-process.
//
// The PC's characters take line time as on a 9600 baud 8E2 cable, 1.25 ms a
// character. The transmitter has a queue of txQueueDepth characters in front
// of its shift register (a FIFO, as on a 16550): THRE is set while the queue
// has room, TEMT once the last character is complete, and a whole frame can
// be handed over without waiting for each character; on the wire each one
// still follows the one before it by one character time. A depth of 1 is a
// 16450's single holding register. Each character reaches the coder model at
// the instant its last bit is in. The model's answer comes
// back the same way: no character before its notBefore, each one complete
// one character time after the previous one, and handed to the UART at that
// instant. Everything runs on pc's clock (the TestClock's in tests), as
// service() hands it over, so a test sees the exact line timing without real
// time passing.
//
// Half duplex: RTS rising means the PC takes the line; whatever of the
// coder's answer is still unsent or undelivered is dropped, and the model is
// told (CoderModel::pcTurnedToTransmit).
//
// A format other than 9600 baud, 8 data bits, even parity, 2 stop bits (or a
// break) cannot be read by either end: characters then arrive with a
// framing error, in both directions.
//
// The machine services the line at the next instant it has work (a
// character complete either way, the model's clock; serviceDue()), and
// before the UART asks it anything at a new instant.
//
// idleWait() names the next instant the PC's driver can do something on the
// line, so the UI's event loop sleeps exactly until then: while it listens
// for k more characters, the instant the k-th of them is complete (known to
// the nanosecond once the model has answered; while the PC's own frame is
// still on the wire, its end plus k character times, since the coder answers
// only after its last character), never later than the instant the driver's
// time-out is decided; while it sends, the instant the transmit queue is
// half empty again. There is no descriptor. Characters are handed over
// together when the loop wakes, each still at its own time on the line; the
// model's clock runs in order inside every call, so nothing else needs a
// wake-up.
//
// Ownership: the SimLine owns its model. It is attached by pointer with
// pc::attachLine and must outlive the attachment; in the programs it is
// never destroyed (see simattach.h). Nothing here blocks or fails.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>

#include "coder/codermodel.h"
#include "pc/linebackend.h"

class SimLine : public pc::LineBackend {
public:
    static constexpr std::int64_t charTimeNs = static_cast<std::int64_t>(CoderModel::charTimeNs);
    static constexpr unsigned defaultTxQueueDepth = 32;  // a poll frame (18) goes out in one slice

    explicit SimLine(CoderVariant variant = CoderVariant::q47, std::uint32_t seed = 1,
                     unsigned txQueueDepth = defaultTxQueueDepth);

    unsigned txQueueDepth() const { return txQueueDepth_; }

    // Whoever may change the model (a test, a training script) makes the
    // line ask it again when its clock next has work.
    CoderModel& model()
    {
        nextTickKnown_ = false;
        nextDue_ = std::numeric_limits<std::int64_t>::min();
        setServiceDue(nextDue_);
        return model_;
    }
    const CoderModel& model() const { return model_; }

    // Characters that crossed the line so far, for the benchmark and tests.
    std::uint64_t bytesFromPc() const { return bytesFromPc_; }
    std::uint64_t bytesToPc() const { return bytesToPc_; }
    // For tests: called with every character at the instant it is complete
    // at the far end (toCoder: the PC's, as the model takes it; else the
    // coder's, as it reaches the PC's UART).
    std::function<void(bool toCoder, std::uint8_t byte, std::int64_t at)> onCharacter;

    // LineBackend
    void service(std::int64_t nowNs) override;
    void setFormat(const pc::LineFormat& format) override;
    void setModemControl(bool dtr, bool rts) override;
    bool receive(std::uint8_t& data, std::uint8_t& errors) override;
    bool transmitterReady() override;
    bool transmitterEmpty() override;
    std::size_t transmitterRoom() override;
    void transmit(std::uint8_t byte) override;
    pc::TIdleWaitInfo idleWait(const pc::DriverWait& driver) override;

private:
    struct InFlight {
        std::uint8_t value;
        std::uint8_t errors;  // LSR error bits
        std::int64_t at;      // when its last bit is in
    };

    // The instant the model's front output character is complete at the PC.
    std::int64_t coderArrival() const;
    // When the k-th character still to reach the PC is complete: exact for
    // what the model has queued, estimated from the end of the PC's frame
    // for an answer not made yet; the last one that will come when fewer
    // than k will; `never` when none will.
    std::int64_t arrivalOf(unsigned k) const;
    // Hand over, in time order, everything complete by now.
    void advance(std::int64_t now);

    CoderModel model_;
    unsigned txQueueDepth_;
    std::deque<InFlight> toCoder_;  // PC characters on the wire
    std::deque<InFlight> toPc_;     // coder characters complete, not yet taken by the UART
    std::int64_t pcTxFreeAt_ = 0;   // the PC's shift register is empty from then on
    std::int64_t coderTxFreeAt_ = 0;
    std::int64_t modelTime_ = 0;    // the latest time given to the model
    // pc's clock at the latest service(): every call into pc/ services the
    // line before it touches the UART, so this is the time of the access.
    std::int64_t now_ = 0;
    bool modelStarted_ = false;  // the model's clock starts at its first tick()
    std::uint64_t nextTick_ = 0;  // the model's nextTickAt(), while nextTickKnown_
    bool nextTickKnown_ = false;
    // Before this instant advance() has nothing to do: no character completes
    // either way and the model's clock has no work (the minimum is kept
    // when something is added; whatever else changes sets it back).
    std::int64_t nextDue_ = std::numeric_limits<std::int64_t>::min();
    bool formatOk_ = false;
    bool rts_ = false;
    std::uint64_t bytesFromPc_ = 0;
    std::uint64_t bytesToPc_ = 0;
};

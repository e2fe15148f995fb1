// SimLine: the simulated coder as the line behind a PC UART, in-process.
//
// The PC's characters take line time as on a 9600 baud 8E2 cable: the
// transmitter has a holding register and a shift register, so THRE is set
// again as soon as the previous character starts shifting out and TEMT once
// the last one is complete, 1.25 ms a character. Each character reaches the
// coder model at the instant its last bit is in. The model's answer comes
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
// idleWait() names the next instant the PC has something to do on the line
// (its transmitter free again, its own character complete, the end of the
// coder's answer, the model's next clock event), so the UI's event loop
// sleeps exactly until then. There is no descriptor. The coder's answer is
// named by the instant the last character of its unbroken run is in, not
// character by character: the task would only take each one and wait again,
// so the characters are delivered together (each still at its own time on
// the line), one wake-up per answer instead of one per 1.25 ms. The task's
// receive time-outs are not affected: a resumed task looks at its buffer
// before it looks at the clock, and the tick deadline of a listening UART
// still wakes the loop.
//
// Ownership: the SimLine owns its model. It is attached by pointer with
// pc::attachLine and must outlive the attachment; in the programs it is
// never destroyed (see simattach.h). Nothing here blocks or fails.
#pragma once
#include <cstdint>
#include <deque>

#include "coder/codermodel.h"
#include "pc/linebackend.h"

class SimLine : public pc::LineBackend {
public:
    static constexpr std::int64_t charTimeNs = static_cast<std::int64_t>(CoderModel::charTimeNs);

    explicit SimLine(CoderVariant variant = CoderVariant::q47, std::uint32_t seed = 1);

    CoderModel& model() { return model_; }
    const CoderModel& model() const { return model_; }

    // Characters that crossed the line so far, for the benchmark and tests.
    std::uint64_t bytesFromPc() const { return bytesFromPc_; }
    std::uint64_t bytesToPc() const { return bytesToPc_; }

    // LineBackend
    void service(std::int64_t nowNs) override;
    void setFormat(const pc::LineFormat& format) override;
    void setModemControl(bool dtr, bool rts) override;
    bool receive(std::uint8_t& data, std::uint8_t& errors) override;
    bool transmitterReady() override;
    bool transmitterEmpty() override;
    void transmit(std::uint8_t byte) override;
    pc::TIdleWaitInfo idleWait() override;

private:
    struct InFlight {
        std::uint8_t value;
        std::uint8_t errors;  // LSR error bits
        std::int64_t at;      // when its last bit is in
    };

    // The instant the model's front output character is complete at the PC.
    std::int64_t coderArrival() const;
    // When the last character of the answer's unbroken run is complete.
    std::int64_t endOfAnswerRun() const;
    // Hand over, in time order, everything complete by now.
    void advance(std::int64_t now);

    CoderModel model_;
    std::deque<InFlight> toCoder_;  // PC characters on the wire
    std::deque<InFlight> toPc_;     // coder characters complete, not yet taken by the UART
    std::int64_t pcTxFreeAt_ = 0;   // the PC's shift register is empty from then on
    std::int64_t coderTxFreeAt_ = 0;
    std::int64_t modelTime_ = 0;    // the latest time given to the model
    // pc's clock at the latest service(): every call into pc/ services the
    // line before it touches the UART, so this is the time of the access.
    std::int64_t now_ = 0;
    bool modelStarted_ = false;  // the model's clock starts at its first tick()
    bool formatOk_ = false;
    bool rts_ = false;
    std::uint64_t bytesFromPc_ = 0;
    std::uint64_t bytesToPc_ = 0;
};

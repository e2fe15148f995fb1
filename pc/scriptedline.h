// ScriptedLine: a line for tests. Characters arrive at given tick times, and
// everything the UART sends is recorded with the modem lines and the format
// in force at that moment.
//
// Arrivals fall due by the machine's clock (a TestClock in tests), so a test
// runs without real time passing. onSend, when set, runs for every character
// sent, so a test can play the far end and answer a frame as it goes out.
//
// Ownership: the test owns the line and attaches it with pc::attachLine; it
// must stay alive while attached. Nothing here fails.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "pc/linebackend.h"

namespace pc {

class ScriptedLine : public LineBackend {
public:
    struct Arrival {
        std::int32_t tick;
        std::uint8_t byte;
        std::uint8_t errors;  // lsrParity, lsrFraming, lsrBreak, lsrOverrun
    };
    struct Sent {
        std::uint8_t byte;
        bool rts;
        bool dtr;
        std::int32_t tick;
        LineFormat format;
    };

    // byte arrives at tick (at once when tick has passed). Arrivals keep
    // their order: one scheduled earlier than a pending one waits behind it,
    // as bytes on a wire do.
    void arrive(std::int32_t tick, std::uint8_t byte, std::uint8_t errors = 0);
    void arrive(std::int32_t tick, std::initializer_list<std::uint8_t> bytes);
    void arrive(std::int32_t tick, const std::vector<std::uint8_t>& bytes);
    // Arrivals not yet handed to the UART.
    std::size_t pendingArrivals() const { return arrivals_.size(); }
    void clearArrivals() { arrivals_.clear(); }

    const std::vector<Sent>& sent() const { return sent_; }
    std::vector<std::uint8_t> sentBytes() const;
    void clearSent() { sent_.clear(); }

    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }
    const LineFormat& format() const { return format_; }
    unsigned formatChanges() const { return formatChanges_; }

    // Modem inputs as the UART's MSR shows them.
    ModemStatus modem{true, true, false, true};
    // While true the transmitter never becomes ready (THRE stays clear).
    bool transmitterStalled = false;
    std::function<void(const Sent&)> onSend;

    // LineBackend
    void setFormat(const LineFormat& format) override;
    void setModemControl(bool dtr, bool rts) override;
    bool receive(std::uint8_t& data, std::uint8_t& errors) override;
    bool transmitterReady() override { return !transmitterStalled; }
    void transmit(std::uint8_t byte) override;
    ModemStatus modemStatus() override { return modem; }
    TIdleWaitInfo idleWait(const DriverWait& driver) override;

private:
    std::deque<Arrival> arrivals_;
    std::vector<Sent> sent_;
    LineFormat format_{};
    unsigned formatChanges_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
};

}  // namespace pc

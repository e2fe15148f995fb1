// The control tests' link: the program's own coderPort and commTask over the
// simulated coder (SimLine) on COM1, on pc's test clock, with every frame
// the PC sends recorded and every broadcast heard by a CoderReadback of the
// test's own, as the programs wire it (the read-back first).
//
// run() is the programs' event loop without a screen: each pass resumes the
// communication task once (the application's idle), then checks done(); the
// clock jumps to the next instant the line names, as the loop sleeps until
// then, so the link keeps its own timing and no real time passes.
//
// Construction attaches a fresh coder that reports its whole state at the
// next poll; settle() runs until a cycle with it has completed. finish()
// lets the coder take whatever is still queued; the destructor detaches the
// line. One ControlLink at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coder/simline.h"
#include "control/coderreadback.h"
#include "pc/linebackend.h"
#include "pc/testclock.h"

using Bytes = std::vector<std::uint8_t>;

class ControlLink : public pc::LineBackend {
public:
    ControlLink();
    ~ControlLink() override;

    CoderModel& coder() { return sim_.model(); }
    pc::TestClock& clock() { return *clock_; }
    std::int64_t now() const { return clock_->now(); }
    CoderReadback readback;

    // Until done() holds, or limitNs of the line's time have passed (false).
    bool run(const std::function<bool()>& done, std::int64_t limitNs = 60'000'000'000);
    bool runCycles(int n);
    bool settle();
    bool finish();

    // Command frames' payloads (no polls), in order, since the last take.
    std::vector<Bytes> takeCommands();
    int cycles() const { return cycles_; }
    // Runs for every broadcast after the read-back heard it.
    std::function<void(std::uint16_t command, void* info)> onBroadcast;

    // pc::LineBackend: the simulated coder's, recording what the PC sends.
    void service(std::int64_t nowNs) override { sim_.service(nowNs); }
    void setFormat(const pc::LineFormat& format) override { sim_.setFormat(format); }
    void setModemControl(bool dtr, bool rts) override;
    bool receive(std::uint8_t& data, std::uint8_t& errors) override { return sim_.receive(data, errors); }
    bool transmitterReady() override { return sim_.transmitterReady(); }
    bool transmitterEmpty() override { return sim_.transmitterEmpty(); }
    void transmit(std::uint8_t byte) override;
    pc::ModemStatus modemStatus() override { return sim_.modemStatus(); }
    pc::TIdleWaitInfo idleWait(const pc::DriverWait& driver) override { return sim_.idleWait(driver); }

private:
    static void record(std::uint16_t command, void* info);

    std::unique_ptr<pc::TestClock> clock_;
    SimLine sim_;
    Bytes pending_;
    bool rts_ = false;
    std::vector<Bytes> commands_;
    std::size_t taken_ = 0;
    int cycles_ = 0;
    std::vector<std::uint16_t> states_;
};

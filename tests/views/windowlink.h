// The windows' tests against the link as the programs run it: the program's
// own coderPort and commTask over the simulated coder (SimLine) on COM1, on
// pc's test clock, with every frame the PC sends recorded.
//
// A test drives the application's real event loop on the in-memory backend
// (run): each pass takes an input event or, with none left, idles, which
// resumes the communication task. Between two passes the clock jumps to the
// line's next event, as the terminal loop sleeps until then, so the link
// keeps its own timing to the character and no real time passes.
//
// Construction attaches a fresh coder that reports its whole state at the
// next poll; settle() then runs until a cycle with that coder has completed.
// finish() lets the coder take everything still queued (the link's queue and
// its requests are the program's and outlive the test's windows), and the
// destructor detaches the line. One WindowLink at a time.
//
// WindowLinkTest<App> is the fixture of those tests: an App (a TProgram whose
// idle resumes commTask, as the programs' do) on an 80x25 in-memory screen,
// and once connect() is called, a WindowLink; TearDown lets the coder take
// what is still queued before the link and then the application go.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coder/simline.h"
#include "link/commnotice.h"
#include "pc/linebackend.h"
#include "pc/testclock.h"
#include "tv/backends/memorybackend.h"
#include "tv/tprogram.h"
#include "tv/tsignals.h"

using Bytes = std::vector<std::uint8_t>;

// A frame the PC wrote: its payload, and whether it was a poll.
struct SentFrame {
    Bytes payload;
    bool poll;
};

class WindowLink : public pc::LineBackend {
public:
    WindowLink();
    ~WindowLink() override;

    CoderModel& coder() { return sim_.model(); }
    pc::TestClock& clock() { return *clock_; }

    // Runs app's event loop until done() holds, or until limitNs of the
    // line's time have passed; false then.
    bool run(TProgram& app, const std::function<bool()>& done, std::int64_t limitNs = 60'000'000'000);
    // Until n more poll cycles have started.
    bool runCycles(TProgram& app, int n);
    // Until a cycle with this coder has completed.
    bool settle(TProgram& app);
    // Until the queue is empty and one more cycle has completed, with the
    // coder's faults and onBroadcast cleared.
    bool finish(TProgram& app);

    // Command frames' payloads (no polls), in order, since the last take.
    std::vector<Bytes> takeCommands();
    // Runs until n more command frames have gone out; returns them, fewer
    // when the time limit came first.
    std::vector<Bytes> commands(TProgram& app, std::size_t n);
    const std::vector<SentFrame>& frames() const { return frames_; }
    // The bytes of the frame being written now (none between frames).
    const Bytes& frameInProgress() const { return pending_; }

    // What the link broadcast since the link settled (since construction
    // before that).
    int cycles() const { return cycles_; }            // cmCommState
    std::vector<std::uint16_t> linkStates;            // the cmCommState codes
    std::vector<std::string> errors;                  // the cmCommError texts
    // Runs for every broadcast of the link before the application gets it.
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
    std::vector<SentFrame> frames_;
    std::size_t taken_ = 0;
    int cycles_ = 0;
};

template <class App>
class WindowLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSignals::clear();
        TMemoryBackend::nextSize = {80, 25};
        app = std::make_unique<App>();
        be = TMemoryBackend::current();
    }
    void TearDown() override
    {
        if (link) {
            EXPECT_TRUE(link->finish(*app)) << "the queue did not empty";
            link.reset();
        }
        app.reset();
    }

    // The coder on the line, its state as given, and a cycle completed.
    [[nodiscard]] ::testing::AssertionResult connect(const std::function<void(CoderState&)>& setUp = nullptr)
    {
        link = std::make_unique<WindowLink>();
        if (setUp)
            setUp(link->coder().state());
        if (!link->settle(*app))
            return ::testing::AssertionFailure() << "no poll cycle completed with the coder";
        return ::testing::AssertionSuccess();
    }
    // Runs until n more command frames have gone out; returns them.
    std::vector<Bytes> commands(std::size_t n)
    {
        std::vector<Bytes> got = link->commands(*app, n);
        EXPECT_GE(got.size(), n) << "only " << got.size() << " of " << n << " frames went out";
        return got;
    }
    // Some cycles more, and the frames they carried.
    std::vector<Bytes> commandsIn(int cycles)
    {
        EXPECT_TRUE(link->runCycles(*app, cycles));
        return link->takeCommands();
    }
    // A reply as the task broadcasts it: to the application, never cleared
    // by anyone.
    void reply(std::uint16_t code, void* data = nullptr)
    {
        CommNotice n{code, data};
        EXPECT_EQ(message(app.get(), evBroadcast, cmCommReply, &n), nullptr) << "broadcast cleared";
    }
    void extReply(std::uint16_t subCode, void* data)
    {
        CommNotice n{subCode, data};
        EXPECT_EQ(message(app.get(), evBroadcast, cmCommExtReply, &n), nullptr) << "broadcast cleared";
    }

    std::unique_ptr<App> app;
    TMemoryBackend* be = nullptr;
    std::unique_ptr<WindowLink> link;
};

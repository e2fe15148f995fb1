// psctl's application on the in-memory screen, in a scratch directory
// (start() writes the schedule file there, and reads it), in
// the zone Europe/Berlin, on a wall clock the test sets, with the schedule's
// requests recorded (psctlfixture.h). The communication task runs in idle
// time without a coder on the line, so nothing queued is ever sent.
//
// steps: what to do each time the program has run out of input, in turn;
// when they are used up, the program quits (Alt-X).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/testclock.h"
#include "psctl/abusedpswindow.h"
#include "psctl/commands.h"
#include "psctl/pscontrolapp.h"
#include "psctl/psscheduleentry.h"
#include "psctl/schedulefile.h"
#include "psctl/scheduleformat.h"
#include "psctl/timetick.h"
#include "tests/psctl/psctlfixture.h"
#include "tv/backends/memorybackend.h"
#include "tv/tkeys.h"
#include "tv/tscreen.h"

namespace psctltest {


class PsctlAppTest : public ::testing::Test {
protected:
    // Monday 2024-04-01 09:00:00 CEST unless the test moves it.
    static constexpr std::time_t monday0900 = 1711954800;

    void start(const std::string& scheduleFile = "")
    {
        if (!scheduleFile.empty())
            writeFile(scheduleFileName, scheduleFile);
        file.load();
        startWith(file);
    }
    // The application on a schedule file read elsewhere.
    void startWith(ScheduleFile& read)
    {
        TMemoryBackend::nextSize = {80, 25};
        app = std::make_unique<PsControlApp>(read);
        be = TMemoryBackend::current();
        window = app->scheduleWindow;
    }
    void TearDown() override { app.reset(); }

    // Runs the program through the steps, then quits.
    void run(std::vector<std::function<void(TMemoryBackend&)>> steps)
    {
        std::size_t next = 0;
        be->onDrained = [&, steps](TMemoryBackend& m) {
            TScreen::flush();
            if (next < steps.size())
                steps[next++](m);
            else
                m.pushKey(kbAltX);
        };
        app->run();
        be->onDrained = nullptr;
    }
    std::string line(int y)
    {
        TScreen::flush();
        return be->line(y);
    }
    // Slot i's line on the screen (window at desktop (7,1): screen (8, 4 + i)).
    std::string slotLine(int i) { return line(4 + i).substr(8, 69); }
    static TPoint slotAt(int i) { return {10, 4 + i}; }
    void tick(std::time_t t)
    {
        TEvent e;
        e.what = evBroadcast;
        e.message.command = cmTimeTick;
        e.message.infoPtr = timeTickInfo(t);
        window->handleEvent(e);
    }

    ScratchDir dir;
    ScopedTimeZone zone{"Europe/Berlin"};
    FakeWallClock wall{monday0900};
    QueueRecorder recorder;
    pc::TestClock clock;
    ScheduleFile file;  // read by start(), as the program reads it before the terminal
    std::unique_ptr<PsControlApp> app;
    TMemoryBackend* be = nullptr;
    AbusedPsWindow* window = nullptr;
};

}  // namespace psctltest

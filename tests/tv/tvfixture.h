// A test application on the in-memory backend, and helpers to read its screen.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tprogram.h"
#include "tv/tscreen.h"
#include "tv/tsignals.h"

// UTF-8 of a CP437 row, for readable literals.
inline std::string u(const std::string& cp437)
{
    std::string s;
    for (char c : cp437)
        s += cp437ToUtf8(static_cast<uchar>(c));
    return s;
}

// Readable geometry in failure messages.
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }
inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.a.x << "," << r.a.y << ")-(" << r.b.x << "," << r.b.y << ")";
}

// Records every command and broadcast that reaches the application.
class TestApp : public TApplication {
public:
    TestApp() : TProgInit(&TApplication::initStatusLine, &TApplication::initMenuBar, &TApplication::initDeskTop) {}
    void handleEvent(TEvent& event) override
    {
        if (event.what == evCommand)
            commands.push_back(event.message.command);
        TApplication::handleEvent(event);
    }
    std::vector<ushort> commands;
};

class TvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSignals::clear();
        TCommandSet s = TCommandSet::all();
        for (ushort c : {cmZoom, cmClose, cmResize, cmNext, cmPrev})
            s.disableCmd(c);
        TView::setCommands(s);
        TView::commandSetChanged = False;
        TMemoryBackend::nextSize = {80, 25};
        app = std::make_unique<TestApp>();
        be = TMemoryBackend::current();
        ASSERT_NE(be, nullptr);
    }
    void TearDown() override
    {
        app.reset();
        TSignals::clear();
    }
    // What the screen shows now (flushes the buffer first).
    std::string line(int y)
    {
        TScreen::flush();
        return be->line(y);
    }
    std::string text(int x, int y, int len)
    {
        TScreen::flush();
        return be->text(x, y, len);
    }
    uchar attr(int x, int y)
    {
        TScreen::flush();
        return be->attr(x, y);
    }
    std::string screen()
    {
        TScreen::flush();
        return be->dump();
    }

    std::unique_ptr<TestApp> app;
    TMemoryBackend* be = nullptr;
};

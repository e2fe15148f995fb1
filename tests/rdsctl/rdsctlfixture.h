// rdsctl as the operator meets it, on the in-memory screen: the real shell
// with its permanent windows, and (once connect() is called) the program's
// own link to the simulated coder on pc's test clock (tests/views/windowlink.h).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "rdsctl/rdscontrolapp.h"
#include "tests/views/windowlink.h"
#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tscreen.h"
#include "tv/tsignals.h"
#include "tv/twindow.h"
#include "views/applicationlink.h"

class RdsctlTest : public WindowLinkTest<RdsControlApp> {
protected:
    // The permanent window with this help context, as its class.
    template <class W>
    W* window(ushort helpCtx)
    {
        TView* v = TProgram::deskTop->first();
        for (int i = 0; v != nullptr && i < 64; ++i, v = v->nextView())
            if (auto* w = dynamic_cast<TWindow*>(v); w != nullptr && w->helpCtx == helpCtx)
                return dynamic_cast<W*>(w);
        return nullptr;
    }

    // The coder reports these items in every cycle, as some coders do.
    void reportEveryCycle(std::vector<Report> items)
    {
        link->onBroadcast = [this, items](std::uint16_t command, void*) {
            if (command == cmCommState)
                for (Report r : items)
                    link->coder().markChanged(r);
        };
    }
    void reportAllEveryCycle()
    {
        std::vector<Report> all;
        for (std::size_t i = 0; i < reportCount; ++i)
            all.push_back(static_cast<Report>(i));
        reportEveryCycle(all);
    }
    // As the task does it: to the views that listen for it.
    void cycleStarts()
    {
        CommNotice n{1, nullptr};
        broadcastToApplication(cmCommState, &n);
    }
    // Brings a window to the front as its menu item does.
    void show(ushort command) { message(app.get(), evCommand, command, nullptr); }

    std::string text(int x, int y, int len)
    {
        TScreen::flush();
        return be->text(x, y, len);
    }
    void click(int x, int y) { be->click({static_cast<short>(x), static_cast<short>(y)}); }
};

inline Bytes bytes(std::initializer_list<int> list)
{
    Bytes b;
    for (int v : list)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

inline Bytes operator+(Bytes a, const std::string& s)
{
    a.insert(a.end(), s.begin(), s.end());
    return a;
}

// aflistbench: the RDS settings window with 1024 AF codes, on the in-memory
// backend, while the coder keeps reporting the list. Prints, per operation,
// the mean time and whether the lists were painted anew:
//
//   report, same list    the coder reports the 1024 codes it reported before
//   report, one changed  the same with one code changed (both lists repaint)
//   scroll               Down in the operator's list (focus, bar, editor offer)
//   page                 PgDn, a column further
//   delete + insert      one code out of the full list and back in, as the
//                        editor forwards them
//   redraw window        the whole dialog with its editor drawn
//   list redraw + flush  the operator's list painted and the frame flushed
//
// The coder needs about 1.07 s of line time for a 1024-code report at 9600
// baud, so a report a second is the most it can send. Usage: aflistbench
// [--iterations N]
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "rdsctl/afeditcommands.h"
#include "rdsctl/afeditwindow.h"
#include "link/aflistdata.h"
#include "rdsctl/aflistview.h"
#include "rdsctl/rdssettingswindow.h"
#include "tv/backends/memorybackend.h"
#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/tprogram.h"
#include "tv/tscreen.h"

namespace {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class BenchApp : public TApplication {
public:
    BenchApp() : TProgInit(&TApplication::initStatusLine, &TApplication::initMenuBar, &TApplication::initDeskTop) {}
};

RdsSettingsWindow* win = nullptr;
AfListData list{};

void report()
{
    CommNotice n{item::afList, &list};
    message(TProgram::application, evBroadcast, cmCommReply, &n);
}

void key(ushort code)
{
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = code;
    e.keyDown.controlKeyState = 0;
    win->handleEvent(e);
}

// A cell of each list marked on the screen: still marked after op means
// that op painted neither list.
bool repaints(const std::function<void()>& op)
{
    const TPoint operatorCell = win->afList->makeGlobal({1, 0});
    const TPoint coderCell = win->coderAfList->makeGlobal({1, 0});
    TScreen::cell(operatorCell.x, operatorCell.y)->ch = '#';
    TScreen::cell(coderCell.x, coderCell.y)->ch = '#';
    op();
    return TScreen::cell(operatorCell.x, operatorCell.y)->ch != '#' ||
           TScreen::cell(coderCell.x, coderCell.y)->ch != '#';
}

void measure(const char* name, int iterations, const std::function<void(int)>& op, const char* painted)
{
    const std::int64_t start = nowNs();
    for (int i = 0; i < iterations; ++i)
        op(i);
    const double us = static_cast<double>(nowNs() - start) / iterations / 1000.0;
    std::printf("%-22s %9.2f us%s%s\n", name, us, painted[0] != '\0' ? "   lists painted: " : "", painted);
}

}  // namespace

int main(int argc, char** argv)
{
    int iterations = 2000;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc)
            iterations = std::max(1, std::atoi(argv[++i]));

    TMemoryBackend::nextSize = {80, 25};
    auto app = std::make_unique<BenchApp>();
    win = new RdsSettingsWindow;
    app->deskTop->insert(win);
    list.count = AfListData::capacity;
    for (int i = 0; i < AfListData::capacity; ++i)
        list.codes[i] = static_cast<std::uint8_t>(1 + i % 204);
    report();
    win->afList->select();  // the editor is shown, as while the operator works on the list
    TScreen::flush();

    std::printf("aflistbench: 1024 codes in both lists, editor shown, %d iterations each\n", iterations);
    const bool sameRepaints = repaints(report);
    measure("report, same list", iterations, [](int) { report(); }, sameRepaints ? "yes" : "no");
    const bool changedRepaints = repaints([] {
        list.codes[5] ^= 1;
        report();
    });
    measure("report, one changed", iterations, [](int) {
        list.codes[5] ^= 1;
        report();
    }, changedRepaints ? "yes" : "no");
    measure("scroll (Down)", iterations, [](int i) { key(i % 512 < 256 ? kbDown : kbUp); }, "");
    measure("page (PgDn)", iterations, [](int i) { key(i % 64 < 32 ? kbPgDn : kbPgUp); }, "");
    measure("delete + insert", iterations, [](int) {
        const std::uint8_t code = win->afList->codes[win->afList->focused];
        deliverEvent(win->afList, evCommand, cmAfDelete, afCodeInfo(-1, afKeepContext));
        deliverEvent(win->afList, evCommand, cmAfInsert, afCodeInfo(code, afKeepContext));
    }, "");
    measure("redraw window", iterations, [](int) { win->drawView(); }, "");
    measure("list redraw + flush", iterations, [](int) {
        win->afList->drawView();
        TScreen::flush();
    }, "");
    std::printf("codes still %u, focus %d\n", win->afList->count, win->afList->focused);
    app.reset();
    return 0;
}

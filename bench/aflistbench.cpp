// aflistbench: the RDS settings window with 1024 AF codes, on the in-memory
// backend, while the coder keeps reporting the list. One Google Benchmark a
// operation; the counter lists_painted says whether it paints a list anew:
//
//   ReportSameList       the coder reports the 1024 codes it reported before
//   ReportOneChanged     the same with one code changed (both lists repaint)
//   Scroll               Down in the operator's list (focus, bar, editor offer)
//   Page                 PgDn, a column further
//   DeleteAndInsert      one code out of the full list and back in, as the
//                        editor forwards them
//   RedrawWindow         the whole dialog with its editor drawn
//   ListRedrawAndFlush   the operator's list painted and the frame flushed
//
// The coder needs about 1.07 s of line time for a 1024-code report at 9600
// baud, so a report a second is the most it can send. Takes Google
// Benchmark's options (--benchmark_filter=Report, --benchmark_repetitions=5,
// --benchmark_format=json, ...).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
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

// The library runs each operation as often as it likes: each leaves the
// lists much as it found them (a code toggled back and forth, scrolling that
// turns round).
void reportSameList(benchmark::State& state)
{
    state.counters["lists_painted"] = repaints(report);
    for (auto _ : state)
        report();
}

void changeOneCode()
{
    list.codes[5] ^= 1;
    report();
}

void reportOneChanged(benchmark::State& state)
{
    state.counters["lists_painted"] = repaints(changeOneCode);
    for (auto _ : state)
        changeOneCode();
}

void scroll(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        key(i++ % 512 < 256 ? kbDown : kbUp);
}

void page(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        key(i++ % 64 < 32 ? kbPgDn : kbPgUp);
}

void deleteAndInsert(benchmark::State& state)
{
    for (auto _ : state) {
        const std::uint8_t code = win->afList->codes[win->afList->focused];
        deliverEvent(win->afList, evCommand, cmAfDelete, afCodeInfo(-1, afKeepContext));
        deliverEvent(win->afList, evCommand, cmAfInsert, afCodeInfo(code, afKeepContext));
    }
}

void redrawWindow(benchmark::State& state)
{
    for (auto _ : state)
        win->drawView();
}

void listRedrawAndFlush(benchmark::State& state)
{
    for (auto _ : state) {
        win->afList->drawView();
        TScreen::flush();
    }
}

}  // namespace

BENCHMARK(reportSameList)->Name("ReportSameList");
BENCHMARK(reportOneChanged)->Name("ReportOneChanged");
BENCHMARK(scroll)->Name("Scroll");
BENCHMARK(page)->Name("Page");
BENCHMARK(deleteAndInsert)->Name("DeleteAndInsert");
BENCHMARK(redrawWindow)->Name("RedrawWindow");
BENCHMARK(listRedrawAndFlush)->Name("ListRedrawAndFlush");

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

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

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("codes still %u, focus %d\n", win->afList->count, win->afList->focused);
    app.reset();
    return 0;
}

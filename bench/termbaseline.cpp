// termbaseline: the least a terminal program can do that redraws a counter
// as often as rdsctl's Communication status window does, for the figures'
// baseline. It shows a counter line on the terminal backend (the same cells,
// attributes and shadow as the programs), counts up RATE times a second and
// sleeps in the backend's wait until the next count or a key. Alt-X ends it.
//
// Usage: termbaseline [RATE]   (counts a second, default 26.4; 0: never)
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tv/tbackend.h"
#include "tv/tkeys.h"

namespace {

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void put(std::vector<TScreenCell>& cells, TPoint size, int x, int y, const std::string& text, uchar attr)
{
    for (unsigned char c : text) {
        if (x >= 0 && x < size.x && y >= 0 && y < size.y)
            cells[static_cast<std::size_t>(y * size.x + x)] = {c, attr};
        ++x;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const double rate = argc > 1 ? std::strtod(argv[1], nullptr) : 26.4;
    const std::int64_t periodNs = rate > 0 ? static_cast<std::int64_t>(1e9 / rate) : -1;
    auto backend = makeBackend();
    std::vector<TScreenCell> cells;
    TPoint size{0, 0};
    std::uint32_t count = 0;
    std::int64_t next = periodNs > 0 ? monotonicNs() + periodNs : -1;
    for (;;) {
        if (!(backend->size() == size)) {
            size = backend->size();
            cells.assign(static_cast<std::size_t>(size.x * size.y), TScreenCell{0xB0, 0x71});
        }
        put(cells, size, 5, 2, " req:" + std::to_string(count) + " items OK:0 ", 0x70);
        backend->flush(cells.data(), size, {0, 0}, false);
        TEvent ev;
        while (backend->getEvent(ev))
            if (ev.what == evKeyDown && ev.keyDown.keyCode == kbAltX)
                return 0;
        TIdleWait wait;
        wait.addDeadline(next);
        backend->wait(wait, 1000);
        if (next >= 0 && monotonicNs() >= next) {
            ++count;
            next += periodNs;
        }
    }
}

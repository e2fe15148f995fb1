// termecho: the terminal backend on its own, for the end-to-end harness's
// self-test. Shows a line of CP437 glyphs, the terminal size and every event
// it gets ("last: key 4400 st 0000", "last: down 9,4 b=1 f=0"); Alt-X ends it
// with status 0.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tv/tbackend.h"
#include "tv/tkeys.h"

namespace {

class Screen {
public:
    void resize(TPoint size)
    {
        size_ = size;
        cells_.assign(static_cast<std::size_t>(size.x * size.y), TScreenCell{' ', 0x07});
    }
    void put(int x, int y, const std::string& text, uchar attr = 0x07)
    {
        for (unsigned char c : text) {
            if (x >= 0 && x < size_.x && y >= 0 && y < size_.y)
                cells_[static_cast<std::size_t>(y * size_.x + x)] = {c, attr};
            ++x;
        }
    }
    const TScreenCell* data() const { return cells_.data(); }
    TPoint size() const { return size_; }

private:
    TPoint size_;
    std::vector<TScreenCell> cells_;
};

std::string describe(const TEvent& ev)
{
    char buf[64];
    const char* what = nullptr;
    switch (ev.what) {
    case evKeyDown:
        std::snprintf(buf, sizeof buf, "key %04X st %04X", ev.keyDown.keyCode, ev.keyDown.controlKeyState);
        return buf;
    case evMouseDown: what = "down"; break;
    case evMouseUp: what = "up"; break;
    case evMouseMove: what = "move"; break;
    case evMouseAuto: what = "auto"; break;
    default: what = "other"; break;
    }
    std::snprintf(buf, sizeof buf, "%s %d,%d b=%d f=%d", what, ev.mouse.where.x, ev.mouse.where.y,
                  ev.mouse.buttons, ev.mouse.eventFlags);
    return buf;
}

}  // namespace

int main()
{
    auto backend = makeBackend();
    std::vector<std::string> log;
    std::string last = "none";
    int count = 0;
    bool autoSeen = false;
    for (;;) {
        Screen screen;
        screen.resize(backend->size());
        screen.put(0, 0, "termecho ready", 0x1F);
        // ≡ ║ ╔═╗ ░▒▓ █ ☺ ⌂ é, in CP437.
        screen.put(0, 1, "\xF0 \xBA \xC9\xCD\xBB \xB0\xB1\xB2 \xDB \x01 \x7F \x82", 0x4E);
        char line[64];
        std::snprintf(line, sizeof line, "size %dx%d", screen.size().x, screen.size().y);
        screen.put(0, 2, line);
        screen.put(0, 3, "last: " + last);
        for (std::size_t i = 0; i < log.size(); ++i)
            screen.put(0, 5 + static_cast<int>(i), log[i]);
        backend->flush(screen.data(), screen.size(), {6, 3}, true);

        TEvent ev;
        bool any = false;
        while (backend->getEvent(ev)) {
            any = true;
            if (ev.what == evKeyDown && ev.keyDown.keyCode == kbAltX)
                return 0;
            // A held button repeats; log it once so the log stays readable.
            if (ev.what == evMouseAuto) {
                if (autoSeen)
                    continue;
                autoSeen = true;
            } else if (ev.what == evMouseUp) {
                autoSeen = false;
            }
            last = describe(ev);
            log.push_back("#" + std::to_string(++count) + " " + last);
            if (log.size() > 18)
                log.erase(log.begin());
        }
        if (!any)
            backend->wait(TIdleWait{}, 50);
    }
}

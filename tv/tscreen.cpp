#include "tv/tscreen.h"

#include <algorithm>

TPoint TScreen::size{0, 0};
std::vector<TScreenCell> TScreen::buffer;
TPoint TScreen::cursor{0, 0};
bool TScreen::cursorVisible = false;
TDrawnRows TScreen::drawn;
std::unique_ptr<TBackend> TScreen::backend;

void TScreen::open()
{
    backend = makeBackend();
    resize(backend ? backend->size() : TPoint{80, 25});
}

void TScreen::close()
{
    backend.reset();
    buffer.clear();
    size = {0, 0};
    drawn.resize(0);
}

void TScreen::resize(TPoint newSize)
{
    size.x = std::max(newSize.x, 1);
    size.y = std::max(newSize.y, 1);
    buffer.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y), TScreenCell{});
    drawn.resize(size.y);
}

void TScreen::flush()
{
    if (backend && !buffer.empty())
        backend->flush(buffer.data(), size, cursor, cursorVisible, drawn);
    drawn.clear();
}

TScreenCell* TScreen::cell(int x, int y)
{
    if (x < 0 || y < 0 || x >= size.x || y >= size.y || buffer.empty())
        return nullptr;
    drawn.mark(y, x, x + 1);
    return &buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)];
}

#include "tv/tdrawnrows.h"

#include <algorithm>

void TDrawnRows::resize(int rows)
{
    slot_.assign(static_cast<std::size_t>(std::max(rows, 0)), -1);
    spans_.clear();
    all_ = true;
}

void TDrawnRows::widen(int y, int from, int to)
{
    int& slot = slot_[static_cast<std::size_t>(y)];
    if (slot < 0) {
        slot = static_cast<int>(spans_.size());
        spans_.push_back({y, from, to});
        return;
    }
    Span& s = spans_[static_cast<std::size_t>(slot)];
    s.from = std::min(s.from, from);
    s.to = std::max(s.to, to);
}

void TDrawnRows::add(const TDrawnRows& other)
{
    if (other.all_)
        all_ = true;
    if (all_)
        return;
    for (const Span& s : other.spans_)
        mark(s.y, s.from, s.to);
}

void TDrawnRows::clear()
{
    for (const Span& s : spans_)
        slot_[static_cast<std::size_t>(s.y)] = -1;
    spans_.clear();
    all_ = false;
}

const TDrawnRows& TDrawnRows::everything()
{
    static const TDrawnRows all = [] {
        TDrawnRows d;
        d.markAll();
        return d;
    }();
    return all;
}

const TDrawnRows& TDrawnRows::nothing()
{
    static const TDrawnRows none;
    return none;
}

void TDrawnRows::sortByRow()
{
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.y < b.y; });
    for (std::size_t i = 0; i < spans_.size(); ++i)
        slot_[static_cast<std::size_t>(spans_[i].y)] = static_cast<int>(i);
}

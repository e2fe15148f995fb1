#include "views/commcyclelistener.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "link/commnotice.h"
#include "tv/tprogram.h"
#include "tv/tview.h"

namespace {

// Null where a view stopped listening during a delivery; swept after it.
std::vector<TView*>& listeners()
{
    static std::vector<TView*> views;
    return views;
}
int delivering = 0;

bool inApplication(const TView* v)
{
    while (v->owner != nullptr)
        v = v->owner;
    return v == TProgram::application;
}

}  // namespace

CommCycleListener::CommCycleListener(TView* view) : view_(view)
{
    if (view_ != nullptr)
        listeners().push_back(view_);
}

CommCycleListener::~CommCycleListener()
{
    std::vector<TView*>& views = listeners();
    const auto it = std::find(views.begin(), views.end(), view_);
    if (it == views.end())
        return;
    if (delivering > 0)
        *it = nullptr;
    else
        views.erase(it);
}

void CommCycleListener::cycleStarts(void* info)
{
    if (TProgram::application == nullptr)
        return;
    std::vector<TView*>& views = listeners();
    ++delivering;
    // Those that begin to listen meanwhile wait for the next cycle.
    const std::size_t count = views.size();
    for (std::size_t i = 0; i < count; ++i) {
        TView* v = views[i];
        if (v != nullptr && (v->eventMask & evBroadcast) && inApplication(v))
            message(v, evBroadcast, cmCommState, info);
    }
    if (--delivering == 0)
        std::erase(views, nullptr);
}

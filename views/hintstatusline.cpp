#include "views/hintstatusline.h"

#include <algorithm>

#include "link/commnotice.h"
#include "link/serialport.h"
#include "tv/tdrawbuffer.h"
#include "tv/tmenuview.h"

namespace {

// text cut to room columns, keeping whole the part after its last ": " (the
// reason) when that leaves some of the start; else as it is, for the status
// line to cut at its edge.
std::string fitKeepingReason(const std::string& text, int room)
{
    static const std::string cut = "...";
    if (room < 0 || text.size() <= static_cast<std::size_t>(room))
        return text;
    const std::size_t colon = text.rfind(": ");
    if (colon == std::string::npos)
        return text;
    const std::string reason = text.substr(colon);
    if (reason.size() + cut.size() >= static_cast<std::size_t>(room))
        return text;
    return text.substr(0, static_cast<std::size_t>(room) - reason.size() - cut.size()) + cut + reason;
}

}  // namespace

HintStatusLine::HintStatusLine(const TRect& bounds, TStatusDef& defs, std::span<const StatusHint> hints)
    : TStatusLine(bounds, defs), hints_(hints), lineProblem_(SerialPort::lineProblem())
{
}

const char* HintStatusLine::hint(ushort aHelpCtx)
{
    // An open menu keeps its items' hints: the operator is reading them.
    if (!lineProblem_.empty() && dynamic_cast<TMenuView*>(TopView()) == nullptr) {
        shown_ = fitKeepingReason(lineProblem_, hintRoom());
        return shown_.c_str();
    }
    for (const StatusHint& h : hints_)
        if (h.helpCtx == aHelpCtx)
            return h.text;
    return TStatusLine::hint(aHelpCtx);
}

// The columns after the items and the bar, as TStatusLine::draw lays them out.
int HintStatusLine::hintRoom() const
{
    int used = 0;
    for (const TStatusItem* t = items; t != nullptr; t = t->next)
        if (t->text != nullptr)
            used += cstrlen(t->text) + 2;
    return std::min<int>(size.x, maxViewWidth) - used - 2;
}

void HintStatusLine::handleEvent(TEvent& event)
{
    const bool cycle = event.what == evBroadcast &&
                       (event.message.command == cmCommState || event.message.command == cmCommError);
    TStatusLine::handleEvent(event);
    if (!cycle)
        return;
    // Looked at, never cleared: every view gets the link's broadcasts.
    std::string problem = SerialPort::lineProblem();
    if (problem != lineProblem_) {
        lineProblem_ = std::move(problem);
        drawView();
    }
}

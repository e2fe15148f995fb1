#include "views/hintstatusline.h"

#include <algorithm>

#include "link/commnotice.h"
#include "link/serialport.h"
#include "pc/codepage437.h"
#include "pc/pc.h"
#include "tv/tdrawbuffer.h"
#include "tv/tgroup.h"
#include "tv/tmenuview.h"
#include "tv/tprogram.h"
#include "views/readback.h"
#include "views/statusnotes.h"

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
    if (!message_.empty()) {
        shown_ = message_;
        return shown_.c_str();
    }
    // An open menu keeps its items' hints: the operator is reading them.
    if (!lineProblem_.empty() && dynamic_cast<TMenuView*>(TopView()) == nullptr) {
        shown_ = fitKeepingReason(lineProblem_, hintRoom());
        return shown_.c_str();
    }
    shown_ = liveHint();
    if (!shown_.empty())
        return shown_.c_str();
    for (const StatusHint& h : hints_)
        if (h.helpCtx == aHelpCtx)
            return h.text;
    return TStatusLine::hint(aHelpCtx);
}

// The coder's silence is marked unless the reason the line is silent shows
// (a port that cannot be had says more than "no answer").
bool HintStatusLine::showsSilence() const
{
    if (!readbackState().silent)
        return false;
    return lineProblem_.empty() || !message_.empty() ||
           dynamic_cast<TMenuView*>(const_cast<HintStatusLine*>(this)->TopView()) != nullptr;
}

// The live hint of the deepest view in the focused chain that has one.
std::string HintStatusLine::liveHint() const
{
    std::string found;
    for (TView* v = const_cast<HintStatusLine*>(this)->TopView(); v != nullptr;) {
        if (auto* live = dynamic_cast<LiveHint*>(v)) {
            std::string text = live->liveHint();
            if (!text.empty())
                found = std::move(text);
        }
        auto* group = dynamic_cast<TGroup*>(v);
        v = group != nullptr ? group->current : nullptr;
    }
    return found;
}

// The columns after the items and the bar, as TStatusLine::draw lays them
// out, less the link's mark while it shows.
int HintStatusLine::hintRoom() const
{
    int used = 0;
    for (const TStatusItem* t = items; t != nullptr; t = t->next)
        if (t->text != nullptr)
            used += cstrlen(t->text) + 2;
    if (showsSilence())
        used += static_cast<int>(std::char_traits<char>::length(silentText));
    return std::min<int>(size.x, maxViewWidth) - used - 2;
}

void HintStatusLine::draw()
{
    TStatusLine::draw();
    if (!showsSilence())
        return;
    const int width = std::min<int>(size.x, maxViewWidth);
    const int n = static_cast<int>(std::char_traits<char>::length(silentText));
    writeStr(static_cast<short>(std::max(0, width - n)), 0, silentText, 3);
}

void HintStatusLine::handleEvent(TEvent& event)
{
    // Every key starts afresh: a refusal noted for an earlier key is old.
    if (event.what == evKeyDown)
        clearRefusal();
    const bool cycle = event.what == evBroadcast &&
                       (event.message.command == cmCommState || event.message.command == cmCommError);
    TStatusLine::handleEvent(event);
    if (event.what != evBroadcast)
        return;
    // Looked at, never cleared: every view gets these broadcasts.
    switch (event.message.command) {
    case cmStatusMessage:
        message_ = *static_cast<const std::string*>(event.message.infoPtr);
        messageEnd_ = pc::ticks() + messageTicks;
        drawView();
        return;
    case cmNotTaken: {
        const auto& e = *static_cast<const TEvent*>(event.message.infoPtr);
        std::string text = e.what == evCommand ? notInCodePageText(static_cast<char32_t>(e.message.infoLong))
                                               : takeRefusal(e);
        if (!text.empty()) {
            message_ = std::move(text);
            messageEnd_ = pc::ticks() + messageTicks;
            drawView();
        }
        return;
    }
    case cmHintChanged:
        drawView();
        return;
    case cmCommHealth:
        // The read-outs' colours follow the state: everything is drawn again.
        if (noteCommHealth(*static_cast<const CommNotice*>(event.message.infoPtr))) {
            if (TProgram::application != nullptr)
                TProgram::application->drawView();
            else
                drawView();
        }
        return;
    default:
        break;
    }
    if (!cycle)
        return;
    bool redraw = false;
    if (!message_.empty() && pc::ticks() - messageEnd_ >= 0) {
        message_.clear();
        redraw = true;
    }
    std::string problem = SerialPort::lineProblem();
    if (problem != lineProblem_) {
        lineProblem_ = std::move(problem);
        redraw = true;
    }
    if (redraw)
        drawView();
}

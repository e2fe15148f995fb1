#include "psctl/pscommandextension.h"

#include <cstring>

#include "pc/codepage437.h"
#include "psctl/abusedpswindow.h"
#include "psctl/commands.h"
#include "psctl/psrequests.h"
#include "psctl/scheduleformat.h"
#include "psctl/wallclock.h"
#include "tv/tprogram.h"
#include "tv/tview.h"

bool PsCommandExtension::handles(const std::string& key) const
{
    return key == "INSERT" || key == "RESUME";
}

SetStarted PsCommandExtension::set(const std::string& key, const std::string& value)
{
    if (window_ == nullptr)
        return {"the schedule is not running", {}};
    if (key == "INSERT")
        return insert(value);
    if (!value.empty())
        return {"RESUME takes no value", {}};
    return resume();
}

SetStarted PsCommandExtension::insert(const std::string& value)
{
    std::string text;
    char32_t lacking = 0;
    if (!utf8ToCp437(value, text, lacking))
        return {notInCodePageText(lacking), {}};
    if (text.size() > psTextLength)
        return {"PS text of " + std::to_string(text.size()) + " characters: at most " +
                    std::to_string(psTextLength),
                {}};
    // As the editor's Insert: one text and its zero byte, the schedule held.
    std::memcpy(insertRequest.texts, text.c_str(), text.size() + 1);
    insertRequest.length = static_cast<std::uint16_t>(text.size() + 1);
    queuePsRequest(&insertRequest);
    message(window_, evCommand, cmScheduleHold, nullptr);
    message(TProgram::application, evBroadcast, cmPsListQueued, nullptr);
    return {{}, {&insertRequest}};
}

SetStarted PsCommandExtension::resume()
{
    // The editor's way back to the schedule, and the tick it would wait for
    // taken now: the list due goes out at once, not at the next second.
    message(window_, evCommand, cmScheduleResume, nullptr);
    window_->timeTick(wallClock().tv_sec);
    return {{}, {&scheduleRequest}};
}

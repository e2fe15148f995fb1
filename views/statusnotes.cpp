#include "views/statusnotes.h"

#include <cstdio>

#include "tv/tprogram.h"
#include "tv/tview.h"

namespace {

struct RefusedKey {
    bool set = false;
    ushort keyCode = 0;
    std::string reason;
};

RefusedKey& refused()
{
    static RefusedKey note;
    return note;
}

}  // namespace

void statusMessage(const std::string& text)
{
    message(TProgram::application, evBroadcast, cmStatusMessage, const_cast<std::string*>(&text));
}

void noteRefusedKey(const TEvent& event, std::string reason)
{
    RefusedKey& note = refused();
    note.set = true;
    note.keyCode = event.keyDown.keyCode;
    note.reason = std::move(reason);
}

std::string takeRefusal(const TEvent& event)
{
    RefusedKey& note = refused();
    std::string reason;
    if (note.set && event.what == evKeyDown && note.keyCode == event.keyDown.keyCode)
        reason = std::move(note.reason);
    clearRefusal();
    return reason;
}

void clearRefusal()
{
    refused().set = false;
    refused().reason.clear();
}

void hintChanged()
{
    message(TProgram::application, evBroadcast, cmHintChanged, nullptr);
}

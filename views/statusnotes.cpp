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

std::string notInCodePageText(char32_t ch)
{
    // The characters that people type most often and code page 437 lacks,
    // by name; the others by their code point.
    static const struct {
        char32_t ch;
        const char* name;
    } named[] = {
        {0x20AC, "The euro sign"},
        {0x2018, "The opening quote"},
        {0x2019, "The closing quote"},
        {0x201C, "The opening double quote"},
        {0x201D, "The closing double quote"},
        {0x201E, "The low double quote"},
        {0x2013, "The en dash"},
        {0x2014, "The em dash"},
        {0x2026, "The ellipsis"},
    };
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
    for (const auto& n : named)
        if (n.ch == ch)
            return std::string(n.name) + " (" + code + ") is not in code page 437";
    return std::string("The character ") + code + " is not in code page 437";
}

void hintChanged()
{
    message(TProgram::application, evBroadcast, cmHintChanged, nullptr);
}

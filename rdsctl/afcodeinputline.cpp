#include "rdsctl/afcodeinputline.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "link/codervalues.h"
#include "rdsctl/afeditcommands.h"
#include "tv/tgroup.h"
#include "views/statusnotes.h"

namespace {

constexpr std::int16_t filler = codervalue::afFiller;
constexpr std::int16_t numBase = codervalue::afFirstCount;
constexpr std::int16_t maxNum = codervalue::afMaxFrequencies;
constexpr std::int16_t lfMf = codervalue::afLfMf;

// The printable keys that are not the entry's own: a button's hot letter,
// perhaps.
bool notForTheEntry(uchar ch)
{
    return ch >= ' ' && ch != 0x7F && !(ch >= '0' && ch <= '9') && ch != '.' && ch != 'k' && ch != 'K';
}

constexpr short entryChars = 6;

}  // namespace

AfCodeInputLine::AfCodeInputLine(short x, short y) : TInputLine(TRect(x, y, x + entryChars + 2, y + 1), entryChars + 1)
{
    eventMask |= 0xFF00;
    options |= ofPostProcess;
}

AfCodeInputLine::~AfCodeInputLine() = default;

void AfCodeInputLine::offer()
{
    deliverEvent(owner, evBroadcast, cmAfCode, afCodeInfo(code, kind));
}

void AfCodeInputLine::setCode(std::int16_t n)
{
    if (n == code && kind == afKeepContext)
        return;
    code = n;
    kind = afKeepContext;
    char text[8] = "";
    if (n >= 0 && n <= 255)
        std::snprintf(text, sizeof text, "%d", n);
    setData(text);  // copies up to maxLen characters and selects them all
    offer();
}

void AfCodeInputLine::handleEvent(TEvent& event)
{
    const bool focusedPhase = owner == nullptr || owner->phase == phFocused;
    if (focusedPhase) {
        if (event.what == evKeyDown && notForTheEntry(event.keyDown.charScan.charCode))
            return;  // a button's hot letter, perhaps
        const std::string before(data, std::min<std::size_t>(std::strlen(data), 20));
        TInputLine::handleEvent(event);
        if (before != data) {
            codervalue::AfEntry entry;
            std::string problem;
            if (!codervalue::readAfEntry(data, entry, problem)) {
                std::strcpy(data, before.c_str());
                selectAll(True);
                statusMessage(problem);
            } else {
                code = entry.code;
                kind = entry.kind == codervalue::AfEntry::Kind::vhf    ? afVhfEntry
                       : entry.kind == codervalue::AfEntry::Kind::lfmf ? afLfMfEntry
                                                            : afKeepContext;
                offer();
            }
        }
    }
    if ((event.what & evMessage) == 0)
        return;
    if (!focusedPhase) {
        TInputLine::handleEvent(event);
        if (event.what == evNothing)
            return;
    }

    switch (event.message.command) {
    case cmAfCode:
        setCode(afInfoCode(event.message.infoLong));
        break;
    case cmAfFiller:
        setCode(filler);
        clearEvent(event);
        break;
    case cmAfLfMf:
        setCode(lfMf);
        clearEvent(event);
        break;
    case cmAfPlus25:
    case cmAfPlus50:
    case cmAfPlus75:
        setCode(static_cast<std::int16_t>(codervalue::afPlus25 + (event.message.command - cmAfPlus25)));
        clearEvent(event);
        break;
    case cmAfNum:
        if (code >= 0 && code <= maxNum)
            setCode(static_cast<std::int16_t>(code + numBase));
        clearEvent(event);
        break;
    default:
        break;
    }
}

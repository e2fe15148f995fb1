/*
 * Carries out parsed command lines: set() checks a value, stores it in the matching request and
 * queues that, and get() answers from the CoderReadback. The requests are shared and reused, so a
 * set returns pointers to them as carriers, and the caller watches these for the acknowledgement.
 * The PS names need state of their own, because the coder holds a list without gaps while the
 * commands number eight fixed slots. That state starts from the reported list, changes with each
 * PS set, and is taken anew in heard() when a report no longer matches it.
 */
#include "control/commandset.h"

#include <algorithm>
#include <cstring>

#include "control/commandvalues.h"
#include "link/aflistrequest.h"
#include "link/clockrequest.h"
#include "link/codervalues.h"
#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/itemcodes.h"
#include "link/psnamerequests.h"
#include "link/textrequest.h"
#include "link/txrequest.h"

using namespace commandvalue;

// One request of each kind for the whole run, as each window has its own.
struct CommandRequests {
    ValueRequest pi{item::pi};
    ValueRequest ltd{item::localTimeDiff};
    CodeRequest tp{item::tp};
    CodeRequest ta{item::ta};
    CodeRequest ms{item::musicSpeech, 1};
    CodeRequest di{item::decoderInfo};
    CodeRequest pty{item::pty};
    CodeRequest abFlag{item::abFlag};
    // The text requests below are built on these two buffers, and set() rewrites them in place, so
    // buffers and requests have to live equally long.
    char textA[64] = {};
    char textB[64] = {};
    TextRequest textARequest{textA, item::textA32};
    TextRequest textBRequest{textB, item::textB32};
    AfListRequest af;
    PsListRequest psList;
    PsGroupsRequest psGroups;
    ExtValueRequest amplitude{subcode::amplitude};
    ExtValueRequest phase{subcode::phase};
    ValueRequest test{item::extended};
    ClockRequest clock;
};

namespace {

// One of each for the whole run, shared by every command set the program
// makes (it makes one; tests make more, one after another). Never destroyed:
// at program end the link may still hold them.
CommandRequests& commandRequests()
{
    static CommandRequests* requests = new CommandRequests;
    return *requests;
}

constexpr int psSlots = 8;
constexpr std::size_t psLength = 8;
constexpr std::size_t textMax = 64;
constexpr std::size_t textShort = 32;

// These keys can be set. PSNOW and STATUS are missing, which makes set() call them read only; TEST
// is here but not among the readback's keys, so a get answers that the coder does not report it.
const std::vector<std::string>& setKeys()
{
    static const std::vector<std::string> k = {
        "PI", "PS1", "PS2", "PS3", "PS4", "PS5", "PS6", "PS7", "PS8", "PSON", "PSGROUPS", "RT", "RTB", "RTFLAG",
        "PTY", "TA", "TP", "MS", "DI", "AF", "LTD", "AMP", "PHASE", "TEST", "TIME",
    };
    return k;
}

bool contains(const std::vector<std::string>& keys, const std::string& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Strips blanks only, no tabs. A value of nothing but blanks comes out empty, as the second loop
// stops at b.
std::string trimmed(const std::string& value)
{
    std::size_t b = 0, e = value.size();
    while (b < e && value[b] == ' ')
        ++b;
    while (e > b && value[e - 1] == ' ')
        --e;
    return value.substr(b, e - b);
}

// The value upper-cased without the blanks around it, for the keywords.
std::string word(const std::string& value)
{
    std::string w = trimmed(value);
    for (char& c : w)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return w;
}

SetStarted refused(std::string why)
{
    return SetStarted{std::move(why), {}};
}

// Gives the slot counted from 0, so PS1 is 0 and PS8 is 7, or -1 for any other key, PSON and PSNOW
// included.
int psSlot(const std::string& key)
{
    if (key.size() == 3 && key.compare(0, 2, "PS") == 0 && key[2] >= '1' && key[2] <= '8')
        return key[2] - '1';
    return -1;
}

// The result is exactly n characters: "NEWS" with n = 8 gets four blanks, and a longer text is
// cut. sendPsList() copies a fixed 8 bytes per name and depends on this.
std::string padded(const std::string& text, std::size_t n)
{
    std::string s = text.substr(0, n);
    s.resize(n, ' ');
    return s;
}

}  // namespace

CommandSet::CommandSet(CommandExtension* extension, CoderReadback* readback)
    : queue(queueRequest), extension_(extension), readback_(readback != nullptr ? *readback : coderReadback()),
      r_(&commandRequests())
{
    // Names reported before this object existed are not announced again, so they are fetched right
    // after registering. Without that, PS sets would be refused until the next list arrives.
    readback_.addListener(this);
    takeReportedNames();
}

CommandSet::~CommandSet()
{
    // The readback keeps a bare pointer to this object, so it has to be taken off before the
    // object goes. The readback must therefore outlive the command set.
    readback_.removeListener(this);
}

bool CommandSet::knows(const std::string& key) const
{
    return contains(setKeys(), key) || contains(CoderReadback::keys(), key) || key == "LINK" ||
           (extension_ != nullptr && extension_->handles(key));
}

// Queues the requests in the order given and returns the same pointers as carriers. They point to
// the shared requests, so a later set of the same key changes the object an earlier caller is
// still watching.
SetStarted CommandSet::queued(std::initializer_list<TxRequest*> carriers)
{
    SetStarted started;
    for (TxRequest* c : carriers) {
        queue(c);
        started.carriers.push_back(c);
    }
    return started;
}

SetStarted CommandSet::set(const CommandLine& line)
{
    const std::string& key = line.key;
    const std::string& v = line.value;
    // The extension is asked before the built-in keys, so a key it claims goes to it even if
    // setKeys() has the same name.
    if (extension_ != nullptr && extension_->handles(key)) {
        if (line.bare && !extension_->bare(key))
            return refused(key + " needs a value: " + key + "=...");
        return extension_->set(key, v);
    }
    // The readback's keys are looked at only after setKeys() failed, which separates a key that
    // can only be read from one that does not exist.
    if (!contains(setKeys(), key)) {
        if (contains(CoderReadback::keys(), key) || key == "LINK")
            return refused(key + " is read only: " + key + "?");
        return refused("unknown key '" + key + "'");
    }
    if (line.bare)
        return refused(key + " needs a value: " + key + "=...");

    CommandRequests& r = *r_;
    // The readers return an empty reason for success. Every branch below works on local values
    // first and touches its request only once the value has passed, so a refused set leaves the
    // last accepted value in place.
    std::string why;
    long long n = 0;
    if (key == "PI") {
        std::uint16_t pi = 0;
        if (!(why = readPi(v, pi)).empty())
            return refused(why);
        r.pi.value = pi;
        return queued({&r.pi});
    }
    if (const int slot = psSlot(key); slot >= 0)
        return setPsName(slot, v);
    if (key == "PSON")
        return setPsOn(v);
    if (key == "PSGROUPS") {
        if (!(why = readNumber(v, "PSGROUPS", 0, 65535, n)).empty())
            return refused(why);
        r.psGroups.count = static_cast<std::uint16_t>(n);
        return queued({&r.psGroups});
    }
    if (key == "RT" || key == "RTB") {
        std::string text;
        if (!(why = readText(v, key.c_str(), textMax, text)).empty())
            return refused(why);
        const bool b = key == "RTB";
        char* buffer = b ? r.textB : r.textA;
        // Blank-padded as the window sends it: 32 characters when the text
        // fits, else 64.
        std::memset(buffer, ' ', textMax);
        // The blanks have to be written first, or the tail of a longer earlier text would show
        // behind a shorter new one.
        std::memcpy(buffer, text.data(), text.size());
        TextRequest& request = b ? r.textBRequest : r.textARequest;
        // The code has to match the converted text's length: 20 characters go out as 32 with 12
        // blanks, 33 go out as 64. An empty text is sent as 32 blanks.
        request.code = text.size() <= textShort ? (b ? item::textB32 : item::textA32) : (b ? item::textB64 : item::textA64);
        return queued({&request});
    }
    if (key == "RTFLAG") {
        const std::string w = word(v);
        if (w != "A" && w != "B")
            return refused("RTFLAG " + quoted(v) + ": A or B");
        r.abFlag.value = w == "B" ? 1 : 0;
        return queued({&r.abFlag});
    }
    if (key == "PTY") {
        const std::string w = word(v);
        int code = -1;
        // Digits alone make it a number, so 99 is refused for its range and not looked up as a
        // name. Anything else, an empty value or "-1" included, goes to the label lookup.
        if (!w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            if (!(why = readNumber(v, "PTY", 0, 31, n)).empty())
                return refused(why);
            code = static_cast<int>(n);
        } else {
            code = codervalue::ptyOfLabel(trimmed(v));
            if (code < 0)
                return refused("PTY " + quoted(v) + ": a number 0-31 or a name (News, Culture, Pop, ...)");
        }
        r.pty.value = static_cast<std::uint16_t>(code);
        return queued({&r.pty});
    }
    if (key == "TA" || key == "TP") {
        const std::string w = word(v);
        if (w != "0" && w != "1")
            return refused(key + " " + quoted(v) + ": 0 or 1");
        CodeRequest& request = key == "TA" ? r.ta : r.tp;
        request.value = w == "1" ? 1 : 0;
        return queued({&request});
    }
    if (key == "MS") {
        const std::string w = word(v);
        if (w != "M" && w != "S")
            return refused("MS " + quoted(v) + ": M (music) or S (speech)");
        r.ms.value = w == "M" ? 1 : 0;
        return queued({&r.ms});
    }
    if (key == "DI") {
        if (!(why = readNumber(v, "DI", 0, 15, n)).empty())
            return refused(why);
        r.di.value = static_cast<std::uint16_t>(n);
        return queued({&r.di});
    }
    if (key == "AF") {
        std::vector<std::uint8_t> codes;
        if (!(why = readAf(v, codes)).empty())
            return refused(why);
        // Stored whole: a frame already on its way keeps the copy it began with.
        r.af.data.count = static_cast<std::uint16_t>(codes.size());
        std::memcpy(r.af.data.codes, codes.data(), codes.size());
        return queued({&r.af});
    }
    if (key == "LTD") {
        std::int16_t halfHours = 0;
        if (!(why = readLtd(v, halfHours)).empty())
            return refused(why);
        // The cast keeps the bits of a negative offset: -2 is stored as 0xFFFE. CoderReadback
        // reads the same word back as a signed one.
        r.ltd.value = static_cast<std::uint16_t>(halfHours);
        return queued({&r.ltd});
    }
    if (key == "AMP") {
        if (!(why = readNumber(v, "Amplitude", 0, codervalue::amplitudeMax, n)).empty())
            return refused(why);
        r.amplitude.value = static_cast<std::uint16_t>(n);
        return queued({&r.amplitude});
    }
    if (key == "PHASE") {
        if (!(why = readNumber(v, "Phase", -codervalue::phaseDegreesMax, codervalue::phaseDegreesMax, n)).empty())
            return refused(why);
        r.phase.value = codervalue::phaseWord(static_cast<int>(n));
        return queued({&r.phase});
    }
    if (key == "TEST") {
        const std::string w = word(v);
        // word() has upper-cased the value, so "end" works too. 0 marks no match, which holds only
        // as long as none of the four item values is 0.
        const std::uint16_t code = w == "00"    ? itemvalue::test00
                                   : w == "11"  ? itemvalue::test11
                                   : w == "01"  ? itemvalue::test01
                                   : w == "END" ? itemvalue::endTest
                                                : 0;
        if (code == 0)
            return refused("TEST " + quoted(v) + ": 00, 11, 01 or END");
        r.test.value = code;
        return queued({&r.test});
    }
    // TIME
    if (word(v) != "PC")
        return refused("TIME " + quoted(v) + ": TIME=PC sets the coder's clock from this computer's");
    // Only TIME gets this far, because each other key in setKeys() has returned above. A key added
    // to setKeys() needs its own branch before this point, or it would be handled as TIME.
    return queued({&r.clock});
}

// ---- the PS names ----

void CommandSet::takeReportedNames()
{
    const std::optional<std::vector<std::string>> reported = readback_.psNames();
    if (!reported)
        return;
    // The reported names fill the slots from the first one on: with three names, slots 1 to 3 are
    // on and the rest are blank and off. Any numbering with gaps is lost here, so callers decide
    // first whether it should be kept.
    for (int i = 0; i < psSlots; ++i) {
        const bool in = static_cast<std::size_t>(i) < reported->size();
        psNames_[i] = in ? (*reported)[static_cast<std::size_t>(i)] : padded("", psLength);
        psOn_[i] = in;
    }
    psKnown_ = true;
}

void CommandSet::heard(std::uint16_t command, std::uint16_t code)
{
    if (command != cmCommExtReply || code != subcode::psNames)
        return;
    // A list reported while the set's own is queued is older than the set's
    // change; the echo of the set's own list keeps the set's numbering.
    if (r_->psList.queued != 0)
        return;
    // A report that equals the own packed list changes nothing. With slots 1 and 3 on, the coder
    // reports two names; taking them over would turn PS3 into PS2.
    if (!psKnown_ || !psInStep())
        takeReportedNames();
}

// Builds the list as the coder holds it, the names that are on, in slot order and closed up. Slots
// 1 and 3 become entries 1 and 2.
std::vector<std::string> CommandSet::packedNames() const
{
    std::vector<std::string> list;
    for (int i = 0; i < psSlots; ++i)
        if (psOn_[i])
            list.push_back(psNames_[i]);
    return list;
}

// Compares whole 8 byte names, padding included, so both sides must be padded alike. False as long
// as no list was reported.
bool CommandSet::psInStep() const
{
    const std::optional<std::vector<std::string>> reported = readback_.psNames();
    return reported && *reported == packedNames();
}

SetStarted CommandSet::sendPsList()
{
    // The coder gets the complete list even when one name changed. It is never empty, because
    // setPsName() and setPsOn() refuse a change that would leave no name on.
    PsListRequest& list = r_->psList;
    const std::vector<std::string> names = packedNames();
    list.count = static_cast<std::uint16_t>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        std::memcpy(list.names[i], names[i].data(), psLength);
    return queued({&list});
}

SetStarted CommandSet::setPsName(int slot, const std::string& value)
{
    const std::string name = "PS" + std::to_string(slot + 1);
    std::string text;
    if (const std::string why = readText(value, name.c_str(), psLength, text); !why.empty())
        return refused(why);
    // Without a reported list the other slots are unknown, and sending the list now would drop the
    // names the coder already has.
    if (!psKnown_)
        return refused(name + ": the coder has not reported its PS names yet");
    // Only a completely empty value, as in "PS8=", takes the slot out of the rotation.
    const bool on = !value.empty();
    // Refuses when no other slot would stay on. With only PS3 on, "PS3=" makes the count 1 equal
    // to 1 and is refused, while "PS5=" compares 1 with 0 and passes.
    if (!on && std::count(std::begin(psOn_), std::end(psOn_), true) == (psOn_[slot] ? 1 : 0))
        return refused(name + ": the coder needs at least one name in the rotation");
    psNames_[slot] = padded(text, psLength);
    psOn_[slot] = on;
    return sendPsList();
}

SetStarted CommandSet::setPsOn(const std::string& value)
{
    // Collected in a local array and copied only at the end, so an error in a later entry leaves
    // the rotation untouched. For "1,3" the first pass takes "1", start moves to 2, and the second
    // pass takes "3" and finds no further comma.
    bool on[psSlots] = {};
    std::size_t start = 0;
    bool any = false;
    for (;;) {
        const std::size_t comma = value.find(',', start);
        const std::string entry = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long long n = 0;
        if (word(entry).empty()) {
            // Only a wholly blank value gets this reason; an empty entry beside a comma, as in
            // "1," or ",2", gets the one below.
            if (!any && comma == std::string::npos)
                return refused("PSON: at least one name, as PSON=1,3");
            return refused("PSON " + quoted(value) + ": names are numbered 1-8, as PSON=1,3");
        }
        if (!readNumber(entry, "PSON", 1, psSlots, n).empty())
            return refused("PSON " + quoted(value) + ": names are numbered 1-8, as PSON=1,3");
        // readNumber() was given 1 to 8 as its limits, so n - 1 is a valid index here.
        if (on[n - 1])
            return refused("PSON: " + std::to_string(n) + " given twice");
        on[n - 1] = true;
        any = true;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (!psKnown_)
        return refused("PSON: the coder has not reported its PS names yet");
    // The given numbers replace the whole rotation. Slots left out are switched off but keep their
    // names, so a later PSON can bring them back while the own state still stands.
    std::copy(std::begin(on), std::end(on), psOn_);
    return sendPsList();
}

std::optional<std::string> CommandSet::psValue(const std::string& key) const
{
    // The own numbering counts only while it packs to what the coder reported; otherwise the
    // coder's list is answered. With slots 1 and 3 on and in step, PSON reads "1,3" where the
    // readback alone would say "1,2".
    if (!psKnown_ || !psInStep())
        return readback_.value(key);
    if (key == "PSON") {
        std::string on;
        for (int i = 0; i < psSlots; ++i)
            if (psOn_[i])
                on += (on.empty() ? "" : ",") + std::to_string(i + 1);
        return "PSON=" + on;
    }
    // The key must be one of PS1 to PS8 here, as any other would give -1 as the index. get() sends
    // only those and PSON this way.
    const int slot = psSlot(key);
    if (!psOn_[slot])
        return std::nullopt;
    return key + "=" + writeText(psNames_[slot]);
}

// ---- gets ----

std::vector<std::string> CommandSet::get(const CommandLine& line, std::int64_t nowNs) const
{
    auto value = [&](const std::string& key) {
        return psSlot(key) >= 0 || key == "PSON" ? psValue(key) : readback_.value(key);
    };
    if (line.kind == CommandLine::Kind::getAll) {
        std::vector<std::string> lines;
        for (const std::string& key : CoderReadback::keys())
            if (std::optional<std::string> v = value(key))
                lines.push_back(std::move(*v));
        lines.push_back(readback_.link(nowNs));
        lines.push_back("OK");
        return lines;
    }
    const std::string& key = line.key;
    if (key == "LINK")
        return {readback_.link(nowNs), "OK"};
    if (contains(CoderReadback::keys(), key)) {
        if (std::optional<std::string> v = value(key))
            return {std::move(*v), "OK"};
        // The list is known and in step, so an empty answer means the slot is switched off, not
        // that a report is still to come.
        if (psSlot(key) >= 0 && psKnown_ && psInStep())
            return {"ERR " + key + ": not among the coder's names (PSON? lists them)"};
        return {"ERR " + key + ": not reported by the coder yet"};
    }
    // Reached by keys that can be set but not read back, such as TEST, and by the extension's
    // keys.
    if (knows(key))
        return {"ERR " + key + ": the coder does not report it"};
    return {"ERR unknown key '" + key + "'"};
}

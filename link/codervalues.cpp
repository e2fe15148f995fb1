#include "link/codervalues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace codervalue {

std::uint16_t phaseWord(int degrees)
{
    return static_cast<std::uint16_t>(static_cast<int>(degrees / 360.0 * phaseTurn + phaseZero + 0.5));
}

double phaseDegreesExact(std::uint16_t word)
{
    const auto diff = static_cast<std::int16_t>(word - phaseZero);
    return diff / static_cast<double>(phaseTurn) * 360.0;
}

std::int16_t phaseDegrees(std::uint16_t word)
{
    // A word far outside the valid span is tens of thousands of degrees:
    // held to what 16 bits carry rather than converted out of range.
    const double d = std::floor(phaseDegreesExact(word) + 0.5);
    return static_cast<std::int16_t>(std::clamp(d, -32768.0, 32767.0));
}

bool phaseWordValid(int word)
{
    return word >= phaseZero - phaseValidSpan && word <= phaseZero + phaseValidSpan;
}

std::string utcOffsetText(long long halfHours)
{
    if (halfHours < ltdMin || halfHours > ltdMax)
        return "";
    const long long minutes = (halfHours < 0 ? -halfHours : halfHours) * 30;
    char text[16];
    std::snprintf(text, sizeof text, "UTC%c%lld:%02lld", halfHours < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

int lfMfKhz(int code)
{
    return code <= 15 ? 9 * code + 144 : 9 * code + 387;
}

namespace {

// Every complete text an AF entry takes, with what it stands for.
struct EntryForm {
    std::string text;
    AfEntry entry;
};

const std::vector<EntryForm>& entryForms()
{
    static const std::vector<EntryForm> forms = [] {
        std::vector<EntryForm> f;
        for (int c = 0; c <= 255; ++c)
            f.push_back({std::to_string(c), {AfEntry::Kind::code, static_cast<std::int16_t>(c)}});
        for (int c = 1; c <= afLastVhf; ++c) {
            const int tenths = 875 + c;
            f.push_back({std::to_string(tenths / 10) + "." + std::to_string(tenths % 10),
                         {AfEntry::Kind::vhf, static_cast<std::int16_t>(c)}});
        }
        for (int c = 1; c <= afLastLfMf; ++c) {
            const std::string khz = std::to_string(lfMfKhz(c));
            f.push_back({khz + "k", {AfEntry::Kind::lfmf, static_cast<std::int16_t>(c)}});
            f.push_back({khz + "K", {AfEntry::Kind::lfmf, static_cast<std::int16_t>(c)}});
        }
        return f;
    }();
    return forms;
}

const char* const ptyLabels[16] = {
    "NONE",    "News",    "Current affairs", "Information",  "Sport",          "Education",
    "Drama",   "Culture", "Science",         "Varied",       "Pop",            "Rock",
    "M.O.R. music",       "Light classics",  "Serious classics", "Other music",
};

}  // namespace

bool readAfEntry(const char* text, AfEntry& entry, std::string& problem)
{
    entry = {};
    problem.clear();
    const std::size_t n = std::strlen(text);
    if (n == 0)
        return true;
    bool begins = false;
    for (const EntryForm& f : entryForms()) {
        if (f.text == text) {
            entry = f.entry;
            return true;
        }
        begins = begins || f.text.compare(0, n, text) == 0;
    }
    if (begins)
        return true;
    const std::string t(text);
    if (t.find_first_of("kK") != std::string::npos)
        problem = t.substr(0, t.find_first_of("kK")) + " kHz: LF/MF runs 153-279 and 531-1602 kHz, 9 kHz apart";
    else if (t.find('.') != std::string::npos)
        problem = t + " MHz: FM runs 87.6-107.9 MHz in 0.1 MHz steps";
    else
        problem = t + " is no AF code (0-255); a frequency reads 89.3 or 531k";
    return false;
}

std::string afListProblem(const std::uint8_t* codes, std::uint16_t count)
{
    int frequencies = 0;
    for (int i = 0; i < count; ++i) {
        const int c = codes[i];
        const std::string at = "AF list, item " + std::to_string(i + 1) + ": ";
        if (c == afLfMf) {
            if (i + 1 >= count || codes[i + 1] < 1 || codes[i + 1] > afLastLfMf)
                return at + "LF/MF must be followed by an LF/MF frequency";
            ++frequencies;
            ++i;
        } else if (c >= 1 && c <= afLastVhf) {
            ++frequencies;
        } else if (!(c == afFiller || (c >= afFirstCount && c <= afLastCount) || c >= afPlus25)) {
            return at + "code " + std::to_string(c) + " is no AF code";
        }
    }
    if (frequencies > afMaxFrequencies)
        return "AF list: " + std::to_string(frequencies) + " frequencies, at most " + std::to_string(afMaxFrequencies);
    return "";
}

std::string ptyLabel(int code)
{
    if (code >= 0 && code < 16)
        return ptyLabels[code];
    if (code == ptyAlarm)
        return "Alarm";
    return "PTY " + std::to_string(code);
}

int ptyOfLabel(const std::string& label)
{
    auto same = [&](const std::string& name) {
        if (name.size() != label.size())
            return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(label[i])))
                return false;
        return true;
    };
    for (int c = 0; c < 16; ++c)
        if (same(ptyLabels[c]))
            return c;
    return same("Alarm") ? ptyAlarm : -1;
}

}  // namespace codervalue

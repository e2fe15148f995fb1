/*
 * Turns the text of a client's values into the coder's numbers, code lists and CP437 texts, and
 * back again. A reader trims or converts its input, tests it rule by rule and returns at the first
 * one broken, with a reason that names the value; an empty reason means the result is filled in.
 * The limits and the AF codes come from codervalue, the character conversion from the code page
 * functions. What writePi() gives, and writeLtd() within its limits, reads back as the same value.
 */
#include "control/commandvalues.h"

#include <algorithm>
#include <cstdio>

#include "link/codervalues.h"
#include "pc/codepage437.h"

namespace commandvalue {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string quoted(std::string_view text)
{
    // Cut on a character's first byte: the reason stays UTF-8.
    if (text.size() > 24) {
        std::size_t cut = 24;
        // text[24] exists, the size being over 24. If a two-byte character takes bytes 23 and 24,
        // cut steps back to 23 and that character is left out whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        return "'" + std::string(text.substr(0, cut)) + "...'";
    }
    return "'" + std::string(text) + "'";
}

std::string readNumber(std::string_view text, const char* name, long long lo, long long hi, long long& n)
{
    const std::string_view t = trimmed(text);
    std::string_view d = t;
    const bool negative = !d.empty() && d.front() == '-';
    if (!d.empty() && (d.front() == '-' || d.front() == '+'))
        d.remove_prefix(1);
    // Twelve digits fit a long long with room to spare, so std::stoll cannot throw out_of_range. A
    // sign alone leaves d empty and is refused here too.
    if (!digits(d) || d.size() > 12)
        return std::string(name) + " " + quoted(t) + ": not a number";
    // n is written before the range tests, so it changes even when the number is then refused for
    // lying outside lo..hi.
    n = std::stoll(std::string(d)) * (negative ? -1 : 1);
    if (n > hi)
        return std::string(name) + " " + std::to_string(n) + ": at most " + std::to_string(hi);
    if (n < lo)
        return std::string(name) + " " + std::to_string(n) + ": at least " + std::to_string(lo);
    return "";
}

std::string readPi(std::string_view text, std::uint16_t& pi)
{
    const std::string_view t = trimmed(text);
    // Up to 12 digits pass here so that 1C201 is refused with the limit ("1C201: at most FFFF")
    // and not as no number; 12 hexadecimal digits need 48 bits, which std::stoull holds.
    const bool hex = !t.empty() && t.size() <= 12 && std::all_of(t.begin(), t.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!hex)
        return "PI " + quoted(t) + ": not a number";
    const unsigned long long n = std::stoull(std::string(t), nullptr, 16);
    if (n > 0xFFFF) {
        char text16[24];
        std::snprintf(text16, sizeof text16, "%llX", n);
        return std::string("PI ") + text16 + ": at most FFFF";
    }
    pi = static_cast<std::uint16_t>(n);
    return "";
}

std::string writePi(std::uint16_t pi)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(pi));
    return text;
}

std::string readLtd(std::string_view text, std::int16_t& halfHours)
{
    const std::string_view t = trimmed(text);
    const std::string form = "LTD " + quoted(t) + ": a time difference reads +1:00, -4:30 or +0:00";
    std::string_view d = t;
    const bool negative = !d.empty() && d.front() == '-';
    if (!d.empty() && (d.front() == '-' || d.front() == '+'))
        d.remove_prefix(1);
    const std::size_t colon = d.find(':');
    if (colon == std::string_view::npos)
        return form;
    const std::string_view hours = d.substr(0, colon);
    const std::string_view minutes = d.substr(colon + 1);
    if (!digits(hours) || hours.size() > 2 || !digits(minutes) || minutes.size() != 2)
        return form;
    const int h = std::stoi(std::string(hours));
    const int m = std::stoi(std::string(minutes));
    if (m != 0 && m != 30)
        return "LTD " + std::string(t) + ": half-hour steps only (:00 or :30)";
    // The sign is applied last, to hours and minutes together: -4:30 gives 4 * 2 + 30 / 30 = 9,
    // then -9.
    const int n = (h * 2 + m / 30) * (negative ? -1 : 1);
    if (n > codervalue::ltdMax)
        return "LTD " + std::string(t) + ": at most " + writeLtd(codervalue::ltdMax);
    if (n < codervalue::ltdMin)
        return "LTD " + std::string(t) + ": at least " + writeLtd(codervalue::ltdMin);
    halfHours = static_cast<std::int16_t>(n);
    return "";
}

std::string writeLtd(std::int16_t halfHours)
{
    // The sign is written from halfHours, not from the hours, which are 0 for -1: n = 1 gives 1 /
    // 2 = 0 and 1 % 2 * 30 = 30, so "-0:30".
    const int n = halfHours < 0 ? -halfHours : halfHours;
    char text[16];
    std::snprintf(text, sizeof text, "%c%d:%02d", halfHours < 0 ? '-' : '+', n / 2, n % 2 * 30);
    return text;
}

std::string readText(std::string_view utf8, const char* name, std::size_t most, std::string& cp437)
{
    char32_t lacking = 0;
    if (!utf8ToCp437(utf8, cp437, lacking)) {
        if (lacking == 0)
            return std::string(name) + ": not UTF-8";
        return std::string(name) + ": " + notInCodePageText(lacking);
    }
    // Counted after the conversion, when a character is one byte: an accented letter of two UTF-8
    // bytes counts once against most.
    if (cp437.size() > most)
        return std::string(name) + ": " + std::to_string(cp437.size()) + " characters, at most " + std::to_string(most);
    return "";
}

std::string writeText(std::string_view cp437)
{
    while (!cp437.empty() && (cp437.back() == ' ' || cp437.back() == '\0'))
        cp437.remove_suffix(1);
    return cp437ToUtf8(cp437);
}

std::string readAf(std::string_view text, std::vector<std::uint8_t>& codes)
{
    // The bands are gathered apart because the list puts FM before LF/MF whatever order was typed:
    // "531k,87.6" comes out with 87.6 first.
    std::vector<std::uint8_t> vhf, lfmf;
    if (!trimmed(text).empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            // A comma at the end leaves start at text.size(), where substr still gives an empty
            // view, so "87.6," is refused as an empty entry.
            const std::string_view entry =
                trimmed(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            codervalue::AfEntry e;
            std::string problem;
            const std::string entryText(entry);
            if (entry.empty())
                return "AF: an empty entry; frequencies read 87.6,97.5,531k";
            if (!codervalue::readAfEntry(entryText.c_str(), e, problem) || e.kind == codervalue::AfEntry::Kind::none) {
                if (problem.empty())
                    problem = entryText + " is no frequency";
                return "AF " + problem;
            }
            if (e.kind == codervalue::AfEntry::Kind::code)
                return "AF " + entryText + " is no frequency: FM reads 89.3 (MHz), LF/MF 531k (kHz)";
            auto& list = e.kind == codervalue::AfEntry::Kind::vhf ? vhf : lfmf;
            const auto code = static_cast<std::uint8_t>(e.code);
            if (std::find(list.begin(), list.end(), code) != list.end())
                return "AF " + entryText + ": given twice";
            list.push_back(code);
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    }
    const std::size_t n = vhf.size() + lfmf.size();
    if (n > static_cast<std::size_t>(codervalue::afMaxFrequencies))
        return "AF: " + std::to_string(n) + " frequencies, at most " + std::to_string(codervalue::afMaxFrequencies);
    // The caller's list is untouched until here, so a value refused above leaves it as it was.
    codes.clear();
    codes.push_back(static_cast<std::uint8_t>(codervalue::afFirstCount + n));
    codes.insert(codes.end(), vhf.begin(), vhf.end());
    // "87.6,97.5" makes the count, 1 and 100: three bytes, so a filler brings them to four and an
    // LF/MF pair after them starts on an even place. With no frequency the count stands alone and
    // gets its filler the same way.
    if (codes.size() % 2 != 0)
        codes.push_back(codervalue::afFiller);
    for (std::uint8_t f : lfmf) {
        codes.push_back(codervalue::afLfMf);
        codes.push_back(f);
    }
    return codervalue::afListProblem(codes.data(), static_cast<std::uint16_t>(codes.size()));
}

std::string writeAf(const std::vector<std::uint8_t>& codes)
{
    std::string out;
    auto add = [&](const std::string& s) {
        if (!out.empty())
            out += ',';
        out += s;
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int c = codes[i];
        if (c >= 1 && c <= codervalue::afLastVhf) {
            const int tenths = 875 + c;
            add(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
        } else if (c == codervalue::afLfMf && i + 1 < codes.size() && codes[i + 1] >= 1 &&
                   codes[i + 1] <= codervalue::afLastLfMf) {
            // ++i takes the second byte of the pair as well; left to the next pass, it would be
            // read as an FM frequency or another code.
            add(std::to_string(codervalue::lfMfKhz(codes[++i])) + "k");
        } else if (c >= codervalue::afPlus25) {
            add(c == codervalue::afPlus25 ? "+0.025" : c == codervalue::afPlus50 ? "+0.050" : "+0.075");
        } else if (c == codervalue::afFiller || (c >= codervalue::afFirstCount && c <= codervalue::afLastCount)) {
            // An empty list is made of these codes alone, so it comes out as "", which readAf()
            // takes as no frequencies.
            continue;
        } else {
            add(std::to_string(c));
        }
    }
    return out;
}

}  // namespace commandvalue

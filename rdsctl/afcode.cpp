#include "rdsctl/afcode.h"

#include "rdsctl/afeditcommands.h"

#include <cstring>
#include <vector>

namespace {

constexpr int filler = 205;
constexpr int firstNum = 224;
constexpr int lastNum = 249;
constexpr int lfMf = 250;
constexpr int plus25 = 253;
constexpr int plus50 = 254;
constexpr int plus75 = 255;
constexpr int lastFrequency = 204;

void writeFrequency(std::ostream& stream, int code, int context)
{
    if (context == lfMf) {
        // Long wave 153..279 kHz, then medium wave from 531 kHz, 9 kHz apart.
        stream << (code <= 15 ? 9 * code + 144 : 9 * code + 387) << 'k';
        return;
    }
    double mhz = code / 10.0 + 87.5;
    if (context == plus25)
        mhz += 0.025;
    else if (context == plus50)
        mhz += 0.050;
    else if (context == plus75)
        mhz += 0.075;
    stream.unsetf(std::ios::floatfield);
    stream.precision(6);
    stream << mhz << 'M';
}

}  // namespace

std::ostream& writeAfCode(std::ostream& stream, const AfCodeItem& item)
{
    const std::ios::fmtflags flags = stream.flags();
    const std::streamsize precision = stream.precision();
    const int code = item.code;

    if (item.mode == cmShowDec) {
        stream << std::dec << code;
    } else if (item.mode == cmShowHex) {
        stream << "0x" << std::hex << std::nouppercase << code;
    } else if (code == filler) {
        stream << "Filler";
    } else if (code >= firstNum && code <= lastNum) {
        stream << "Num " << std::dec << code - firstNum;
    } else if (code == lfMf) {
        stream << "LF/MF";
    } else if (code == plus25) {
        stream << "+0.025";
    } else if (code == plus50) {
        stream << "+0.050";
    } else if (code == plus75) {
        stream << "+0.075";
    } else if (code >= 1 && code <= lastFrequency) {
        stream << std::dec;
        if (item.mode == cmShowHz)
            writeFrequency(stream, code, item.context);
        else
            stream << code;
    }
    // 0, 206..223, 251 and 252 have no name: nothing is written.

    stream.flags(flags);
    stream.precision(precision);
    return stream;
}

namespace {

constexpr int maxFrequencies = 25;
constexpr int lastLfMfCode = 135;  // 1602 kHz

int lfMfKhz(int code)
{
    return code <= 15 ? 9 * code + 144 : 9 * code + 387;
}

// Every complete text the entry takes, with what it stands for.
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
        for (int c = 1; c <= lastFrequency; ++c) {
            const int tenths = 875 + c;
            f.push_back({std::to_string(tenths / 10) + "." + std::to_string(tenths % 10),
                         {AfEntry::Kind::vhf, static_cast<std::int16_t>(c)}});
        }
        for (int c = 1; c <= lastLfMfCode; ++c) {
            const std::string khz = std::to_string(lfMfKhz(c));
            f.push_back({khz + "k", {AfEntry::Kind::lfmf, static_cast<std::int16_t>(c)}});
            f.push_back({khz + "K", {AfEntry::Kind::lfmf, static_cast<std::int16_t>(c)}});
        }
        return f;
    }();
    return forms;
}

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
        if (c == lfMf) {
            if (i + 1 >= count || codes[i + 1] < 1 || codes[i + 1] > lastLfMfCode)
                return at + "LF/MF must be followed by an LF/MF frequency";
            ++frequencies;
            ++i;
        } else if (c >= 1 && c <= lastFrequency) {
            ++frequencies;
        } else if (!(c == filler || (c >= firstNum && c <= lastNum) || c >= plus25)) {
            return at + "code " + std::to_string(c) + " is no AF code";
        }
    }
    if (frequencies > maxFrequencies)
        return "AF list: " + std::to_string(frequencies) + " frequencies, at most " + std::to_string(maxFrequencies);
    return "";
}

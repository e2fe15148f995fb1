// Code page 437 and its way to Unicode and back.
#include "pc/codepage437.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The PC character generator's glyphs, byte by byte.
const char32_t cp437Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Typed characters to CP437, sorted by code point for a binary search; built
// once from the glyph table plus a few look-alikes keyboards produce
// (Greek beta and mu for the German sharp s and the micro sign).
struct InverseEntry {
    char32_t u;
    std::uint8_t c;
};

const std::vector<InverseEntry>& inverseTable()
{
    static const auto table = [] {
        std::vector<InverseEntry> t;
        for (int c = 0x20; c < 256; ++c)
            if (c != 0x7F)  // control pictures and 0x00 stay out: typed, those are keys
                t.push_back({cp437Glyphs[c], static_cast<std::uint8_t>(c)});
        t.push_back({0x03B2, 0xE1});  // β
        t.push_back({0x03BC, 0xE6});  // μ
        std::sort(t.begin(), t.end(), [](const InverseEntry& a, const InverseEntry& b) { return a.u < b.u; });
        return t;
    }();
    return table;
}

void appendUtf8(std::string& s, char32_t u)
{
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (u >> 18));
        s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The next character of UTF-8 text at i, moving i on; false for invalid
// UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, beyond U+10FFFF).
bool nextUtf8(std::string_view s, std::size_t& i, char32_t& u)
{
    const auto b = static_cast<unsigned char>(s[i++]);
    int more = 0;
    char32_t min = 0;
    if (b < 0x80) {
        u = b;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        u = b & 0x1F, more = 1, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        u = b & 0x0F, more = 2, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        u = b & 0x07, more = 3, min = 0x10000;
    } else {
        return false;
    }
    for (; more > 0; --more) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return false;
        u = u << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return u >= min && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t c)
{
    return cp437Glyphs[c];
}

int unicodeToCp437(char32_t u)
{
    if (u < 0x20 || u == 0x7F)
        return -1;
    if (u < 0x7F)
        return static_cast<int>(u);
    const auto& t = inverseTable();
    auto it = std::lower_bound(t.begin(), t.end(), u, [](const InverseEntry& e, char32_t v) { return e.u < v; });
    if (it == t.end() || it->u != u)
        return -1;
    return it->c;
}

std::string cp437ToUtf8(std::uint8_t c)
{
    std::string s;
    appendUtf8(s, cp437ToUnicode(c));
    return s;
}

std::string cp437ToUtf8(std::string_view text)
{
    std::string s;
    for (char c : text)
        appendUtf8(s, cp437ToUnicode(static_cast<std::uint8_t>(c)));
    return s;
}

bool utf8ToCp437(std::string_view utf8, std::string& cp437, char32_t& lacking)
{
    cp437.clear();
    lacking = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t u = 0;
        if (!nextUtf8(utf8, i, u))
            return false;
        const int c = unicodeToCp437(u);
        if (c < 0) {
            lacking = u;
            return false;
        }
        cp437 += static_cast<char>(c);
    }
    return true;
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

#include "control/commandline.h"

#include <cstdint>
#include <cstdio>

namespace {

// Decodes one UTF-8 sequence at text[i]: the strict form (no overlong
// forms, no surrogates, nothing above U+10FFFF). False for anything else.
bool nextCodePoint(std::string_view text, std::size_t& i, char32_t& u)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b0 = byte(i);
    // n is the number of bytes that must follow the first one, min the smallest code point that
    // needs a sequence this long.
    std::size_t n = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        u = b0;
        ++i;
        return true;
    }
    if ((b0 & 0xE0) == 0xC0) {
        n = 1;
        u = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 2;
        u = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 3;
        u = b0 & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // The remaining size includes the first byte, so it must be greater than n, not just equal to
    // it. The caller guarantees that i lies inside the text.
    if (text.size() - i <= n)
        return false;
    for (std::size_t k = 1; k <= n; ++k) {
        const std::uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return false;
        // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        u = u << 6 | (b & 0x3F);
    }
    // The min test catches overlong forms: C0 80 decodes to 0, below 0x80. i moves only on
    // success, so a failure leaves it at the bad sequence.
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
        return false;
    i += n + 1;
    return true;
}

bool isControl(char32_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool isKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A piece of what was sent, for the reason: short, and valid UTF-8 because
// the whole line was checked first.
std::string quoted(std::string_view text)
{
    constexpr std::size_t most = 24;
    if (text.size() <= most)
        return "'" + std::string(text) + "'";
    std::size_t cut = most;
    // text[cut] is the first byte left out. If it continues a character, the cut moves back to
    // that character's start: a two-byte character at 23 and 24 moves it from 24 to 23.
    while (cut > 0 && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "'" + std::string(text.substr(0, cut)) + "...'";
}

bool takeKey(std::string_view key, CommandLine& out, std::string& error)
{
    if (key.empty()) {
        error = "no key";
        return false;
    }
    for (char c : key) {
        if (!isKeyChar(c)) {
            error = "key " + quoted(key) + " is not letters and digits";
            return false;
        }
    }
    // The key is written only after all its characters passed, so a refused key leaves out.key
    // alone.
    out.key.clear();
    for (char c : key)
        out.key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return true;
}

}  // namespace

std::string textProblem(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        char32_t u = 0;
        if (!nextCodePoint(text, i, u))
            return "invalid UTF-8 at byte " + std::to_string(at + 1);
        if (isControl(u)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
            return std::string("control character ") + code + " at byte " + std::to_string(at + 1);
        }
    }
    return "";
}

bool parseCommandLine(std::string_view line, CommandLine& out, std::string& error)
{
    out = CommandLine{};
    error.clear();
    if (line.size() > maxCommandLine) {
        error = "line longer than " + std::to_string(maxCommandLine) + " bytes";
        return false;
    }
    error = textProblem(line);
    if (!error.empty())
        return false;
    if (line.empty()) {
        error = "empty line";
        return false;
    }
    if (line == "??") {
        out.kind = CommandLine::Kind::getAll;
        return true;
    }

    const std::size_t eq = line.find('=');
    // AUTH token: the word, one blank, the token (nothing before an '=' in
    // it makes it a set).
    const std::string_view word = line.substr(0, line.find(' '));
    // Tested before the search for a set, since a token may hold an '=': "AUTH ab=c" has the token
    // "ab=c". "AUTH=x" does not match, because its first word is longer than four characters, and
    // becomes a set.
    if (word.size() == 4 && (eq == std::string_view::npos || eq > 4)) {
        CommandLine probe;
        std::string ignored;
        if (takeKey(word, probe, ignored) && probe.key == "AUTH") {
            if (line.size() <= 5 || line[4] != ' ') {
                error = "AUTH needs a token: AUTH <token>";
                return false;
            }
            out.kind = CommandLine::Kind::auth;
            out.value = std::string(line.substr(5));
            return true;
        }
    }

    // The first '=' decides, ahead of a '?' at the end: "RT=Who?" sets the text "Who?", and any
    // later '=' belongs to the value.
    if (eq != std::string_view::npos) {
        out.kind = CommandLine::Kind::set;
        if (!takeKey(line.substr(0, eq), out, error)) {
            if (eq == 0)
                error = "no key before '='";
            return false;
        }
        out.value = std::string(line.substr(eq + 1));
        return true;
    }
    if (line.back() == '?') {
        out.kind = CommandLine::Kind::get;
        if (!takeKey(line.substr(0, line.size() - 1), out, error)) {
            if (line.size() == 1)
                error = "no key before '?'";
            return false;
        }
        return true;
    }
    out.kind = CommandLine::Kind::set;
    out.bare = true;
    if (!takeKey(line, out, error)) {
        // The reason from takeKey() is replaced, because a line without '=' or '?' may not have
        // been meant as a key at all.
        error = quoted(line) + " is no command: KEY=VALUE, KEY? or ??";
        return false;
    }
    return true;
}

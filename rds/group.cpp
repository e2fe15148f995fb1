#include "rds/group.h"

#include <cstdio>

namespace rds {

std::string groupTypeName(int typeIndex)
{
    return std::to_string((typeIndex >> 1) & 15) + ((typeIndex & 1) ? "B" : "A");
}

std::string formatGroup(const Group& g)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char word[6];
        if (g.valid[i])
            std::snprintf(word, sizeof word, "%04X", g.blocks[i]);
        else
            std::snprintf(word, sizeof word, "----");
        if (i > 0)
            text += ' ';
        text += word;
    }
    return text;
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<Group> parseGroup(std::string_view line)
{
    Group g;
    std::size_t i = 0;
    for (int b = 0; b < 4; ++b) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (line.substr(i, 4) == "----") {
            g.valid[b] = false;
            g.blocks[b] = 0;
        } else {
            if (line.size() - i < 4)
                return std::nullopt;
            std::uint16_t word = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = hexDigit(line[i + k]);
                if (d < 0)
                    return std::nullopt;
                word = static_cast<std::uint16_t>(word << 4 | d);
            }
            g.blocks[b] = word;
        }
        i += 4;
        if (i < line.size() && !blank(line[i]))
            return std::nullopt;  // a word of more than four digits
    }
    while (i < line.size() && blank(line[i]))
        ++i;
    if (i != line.size())
        return std::nullopt;
    return g;
}

}  // namespace rds

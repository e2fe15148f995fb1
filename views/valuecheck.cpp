#include "views/valuecheck.h"

#include <cstdio>
#include <cstring>

std::string shownText(const char* data)
{
    std::size_t b = 0, e = std::strlen(data);
    while (b < e && data[b] == ' ')
        ++b;
    while (e > b && data[e - 1] == ' ')
        --e;
    return std::string(data + b, e - b);
}

std::string numberText(long long n, int base)
{
    if (base != 16)
        return std::to_string(n);
    char text[24];
    std::snprintf(text, sizeof text, "%llX", n);
    return text;
}

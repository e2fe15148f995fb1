#include "tv/tstrings.h"

#include <cstring>

char* newStr(const char* s)
{
    if (s == nullptr)
        return nullptr;
    const std::size_t n = std::strlen(s) + 1;
    char* d = new char[n];
    std::memcpy(d, s, n);
    return d;
}

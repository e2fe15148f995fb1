#include "views/valuecheck.h"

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

#include "views/reportedvalues.h"

#include <cstring>

bool showReportedText(TInputLine& line, const char* text)
{
    const std::size_t n = strnlen(text, static_cast<std::size_t>(line.maxLen < 0 ? 0 : line.maxLen));
    if (std::strlen(line.data) == n && std::memcmp(line.data, text, n) == 0)
        return false;
    line.setData(const_cast<char*>(text));
    return true;
}

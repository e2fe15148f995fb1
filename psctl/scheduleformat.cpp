#include "psctl/scheduleformat.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "psctl/weektime.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// One integer at pos, as C's strtoll with base 0 reads it, blanks before it
// skipped; pos moves past it.
bool readNumber(std::string_view line, std::size_t& pos, std::int64_t& value)
{
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    // strtoll needs a terminated string; a number is never longer than this.
    char buf[72];
    const std::size_t n = std::min(line.size() - pos, sizeof buf - 1);
    line.copy(buf, n, pos);
    buf[n] = '\0';
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(buf, &end, 0);
    if (end == buf || errno == ERANGE)
        return false;
    pos += static_cast<std::size_t>(end - buf);
    value = v;
    return true;
}

bool isBlankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), isBlank);
}

}  // namespace

bool parseScheduleLine(std::string_view line, ScheduleRecord& record, bool* cut)
{
    record = ScheduleRecord{};
    if (cut != nullptr)
        *cut = false;
    std::size_t pos = 0;
    std::int64_t from = 0;
    std::int64_t until = 0;
    if (!readNumber(line, pos, from) || !readNumber(line, pos, until))
        return false;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos >= line.size())
        return false;  // no separator
    ++pos;
    const std::string_view rest = line.substr(pos);
    std::string_view text = rest.substr(0, psTextLength);
    text = text.substr(0, text.find('\0'));  // a slot's text is a C string
    if (cut != nullptr)
        *cut = text.size() < rest.size();
    record.from = toWeekTime(from);
    record.until = toWeekTime(until);
    record.text.assign(text);
    return true;
}

ParsedSchedule parseScheduleText(std::string_view text)
{
    ParsedSchedule parsed{};
    std::size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // The line end: CRs, and the LF after them if one follows.
        std::size_t next = end;
        while (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        start = next;

        bool used = isBlankLine(line);
        if (number <= scheduleSlotCount) {
            bool cut = false;
            if (parseScheduleLine(line, parsed.records[static_cast<std::size_t>(number - 1)], &cut))
                used = !cut;
        }
        if (!used)
            parsed.unusedLines.push_back(number);
    }
    return parsed;
}

std::string scheduleFileText(const ScheduleRecords& records)
{
    std::string out;
    for (const ScheduleRecord& r : records) {
        out += std::to_string(r.from);
        out += ' ';
        out += std::to_string(r.until);
        out += '~';
        out += r.text.substr(0, psTextLength);
        out += "\r\n";
    }
    return out;
}

#include "psctl/schedulefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "psctl/atomicfile.h"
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

}  // namespace

bool parseScheduleLine(std::string_view line, ScheduleRecord& record)
{
    record = ScheduleRecord{};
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
    std::string_view text = line.substr(pos, psTextLength);
    text = text.substr(0, text.find('\0'));  // a slot's text is a C string
    // A CR that the cut (or a zero byte) brought to the text's end would
    // read as part of the line end once the slot is saved: the text would
    // not come back as it was.
    while (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    record.from = toWeekTime(from);
    record.until = toWeekTime(until);
    record.text.assign(text);
    return true;
}

ScheduleRecords parseScheduleText(std::string_view text)
{
    ScheduleRecords records{};
    std::size_t start = 0;
    for (int slot = 0; slot < scheduleSlotCount && start < text.size(); ++slot) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        parseScheduleLine(line, records[static_cast<std::size_t>(slot)]);
        start = next;
    }
    return records;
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

ScheduleRecords readScheduleFile(const std::string& path)
{
    // Plain reads: a stream would throw on a name that is a directory.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0)
                text.clear();  // unreadable: as if missing
            break;
        }
    }
    ::close(fd);
    return parseScheduleText(text);
}

std::string writeScheduleFile(const std::string& path, const ScheduleRecords& records)
{
    return replaceFileAtomically(path, scheduleFileText(records));
}

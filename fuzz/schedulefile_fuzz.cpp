// Fuzz target: psctl's schedule file loader, on whatever a hand-edited (or
// damaged) "abusedps.txt" may hold.
//
// What must hold for any file contents:
// - every slot read is one the program can keep and show: a text of at most
//   43 characters without a line break or a zero byte, and two week times in
//   0 .. 604799 (so the weekday of each is a real one and the list's line can
//   be drawn);
// - the file the program writes back is exactly 19 lines with CR LF ends;
// - reading that file gives the same 19 slots again, and reads it whole (no
//   line unused): a schedule survives a save and a load unchanged;
// - the unused lines are named in ascending order, from line 1 on.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzzinput.h"
#include "psctl/scheduleformat.h"
#include "psctl/weektime.h"

namespace {

void checkRecords(const ScheduleRecords& records)
{
    for (const ScheduleRecord& r : records) {
        FUZZ_CHECK(r.text.size() <= psTextLength);
        FUZZ_CHECK(r.text.find('\n') == std::string::npos);
        FUZZ_CHECK(r.text.find('\0') == std::string::npos);
        FUZZ_CHECK(r.from >= 0 && r.from < weekLength);
        FUZZ_CHECK(r.until >= 0 && r.until < weekLength);
        std::ostringstream os;
        putWeekTime(os, r.from) << " to ";
        putWeekTime(os, r.until);
        FUZZ_CHECK(os.str().size() == 22);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedSchedule parsed = parseScheduleText(text);
    const ScheduleRecords& records = parsed.records;
    checkRecords(records);
    for (std::size_t i = 0; i < parsed.unusedLines.size(); ++i)
        FUZZ_CHECK(parsed.unusedLines[i] >= 1 && (i == 0 || parsed.unusedLines[i] > parsed.unusedLines[i - 1]));

    const std::string written = scheduleFileText(records);
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < written.size(); ++lines) {
        const std::size_t end = written.find("\r\n", pos);
        FUZZ_CHECK(end != std::string::npos);
        FUZZ_CHECK(written.find('\n', pos) == end + 1);
        pos = end + 2;
    }
    FUZZ_CHECK(lines == scheduleSlotCount);

    const ParsedSchedule reread = parseScheduleText(written);
    FUZZ_CHECK(reread.unusedLines.empty());
    const ScheduleRecords& again = reread.records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(again[i].from == records[i].from);
        FUZZ_CHECK(again[i].until == records[i].until);
        FUZZ_CHECK(again[i].text == records[i].text);
    }
    return 0;
}

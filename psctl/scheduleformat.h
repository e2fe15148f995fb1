// The text of "abusedps.txt": the PS schedule between runs, 19 lines in DOS
// form (CR LF). Line i holds slot i:
//
//     <from> <until>~<text>        e.g.  115200 122400~GOOD MORNING
//
// from and until are week times in decimal (weektime.h), the text is 0 to
// 43 characters up to the line end; a free slot is "0 0~".
//
// Reading is forgiving, line by line, so that one damaged line never costs
// more than its own slot:
// - The numbers are signed integers as C reads them (a leading 0x is hex, a
//   leading 0 octal), blanks before each skipped. A value of 604800 or more
//   is an absolute time and becomes the week time of its local weekday and
//   clock time; a negative one is reduced into the week (toWeekTime).
// - After the second number and any blanks, one character is the separator
//   (the program writes "~", any other is taken), and the rest of the line is
//   the text: its first 43 characters, up to a zero byte if there is one.
// - A line whose numbers cannot be read, or that ends before a separator,
//   leaves its slot free; the next line is the next slot.
// - A line ends at its first CR or LF: a run of CRs, with the LF after it
//   if one follows, is one line end. So CR LF, LF and a CR of its own (the
//   old Macintosh convention) all read alike, and a text never holds a CR.
//   A last line without a line end counts. Lines after the 19th are
//   ignored; missing lines leave their slots free.
//
// What reading could not keep is told line by line (unusedLines): a line
// that is neither blank nor readable, a text cut at 43 characters or at a
// zero byte, and a line after the 19th that is not blank. A file without
// such lines is written back with the same meaning, whatever its form.
//
// Writing produces exactly 19 lines: from, a blank, until (signed
// decimal), "~", the text, CR LF.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int scheduleSlotCount = 19;
inline constexpr std::size_t psTextLength = 43;  // characters of a slot's text
inline constexpr char scheduleFileName[] = "abusedps.txt";

struct ScheduleRecord {
    std::int32_t from = 0;
    std::int32_t until = 0;
    std::string text;  // at most psTextLength characters; empty: a free slot
    bool operator==(const ScheduleRecord&) const = default;
};
using ScheduleRecords = std::array<ScheduleRecord, scheduleSlotCount>;

struct ParsedSchedule {
    ScheduleRecords records;
    std::vector<int> unusedLines;  // 1-based, ascending: lines not kept whole
};

// One line without its line end; false (and a free record) when its
// numbers or its separator are missing. cut: set when the text lost
// characters (beyond 43, or after a zero byte).
bool parseScheduleLine(std::string_view line, ScheduleRecord& record, bool* cut = nullptr);
// The whole file's contents, however many lines it has.
ParsedSchedule parseScheduleText(std::string_view text);
// The 19 lines as they are written.
std::string scheduleFileText(const ScheduleRecords& records);

// "abusedps.txt": the PS schedule between runs, 19 text lines in DOS form
// (CR LF). Line i holds slot i:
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
//   the text: its first 43 characters; the rest of the line is skipped.
// - A line whose numbers cannot be read, or that ends before a separator,
//   leaves its slot free; the next line is the next slot.
// - The line ends at LF; CRs before it are dropped, so a file with LF ends
//   reads the same and a text never ends in a CR. A last line without a line
//   end counts. Lines after the 19th are ignored; missing lines and a
//   missing or unreadable file leave their slots free.
//
// Writing produces exactly 19 lines: from, a blank, until (signed
// decimal), "~", the text, CR LF; it replaces the file atomically
// (atomicfile.h), so a failed save leaves the old file as it was.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int scheduleSlotCount = 19;
inline constexpr std::size_t psTextLength = 43;  // characters of a slot's text
inline constexpr char scheduleFileName[] = "abusedps.txt";

struct ScheduleRecord {
    std::int32_t from = 0;
    std::int32_t until = 0;
    std::string text;  // at most psTextLength characters; empty: a free slot
};
using ScheduleRecords = std::array<ScheduleRecord, scheduleSlotCount>;

// One line without its line end; false (and a free record) when its
// numbers or its separator are missing.
bool parseScheduleLine(std::string_view line, ScheduleRecord& record);
// The whole file's contents, however many lines it has.
ScheduleRecords parseScheduleText(std::string_view text);
// The 19 lines as they are written.
std::string scheduleFileText(const ScheduleRecords& records);

// Reads the file; missing or unreadable: every slot free.
ScheduleRecords readScheduleFile(const std::string& path);
// Replaces the file; empty on success, else the reason.
std::string writeScheduleFile(const std::string& path, const ScheduleRecords& records);

// ScheduleFile: "abusedps.txt" on the disk, as psctl reads it at start and
// replaces it at the end (scheduleformat.h for its text).
//
// Reading never blocks and never takes more than a schedule: only a
// regular file is read, never through a symbolic link, never one larger
// than maxSize. Anything else (a FIFO, a device, a link to /dev/zero, a
// huge file) and a file that cannot be read (no permission, an I/O error)
// are "unreadable": the schedule starts with every slot free, and
// unreadable() says why. A missing file is no fault: every slot is free.
//
// What psctl may do with the file at the end (the program asks mayReplace()
// and changedFrom() before it saves):
// - a file read whole is replaced by every save;
// - a file read with unusedLines() is replaced only when the schedule was
//   changed; the first save then keeps the file as it was read beside it as
//   "abusedps.txt.bak" (backupNote() says so) before replacing it;
// - an unreadable file is replaced only when the operator has confirmed it.
//
// Saves go through replaceFileAtomically (atomicfile.h): a failed save
// leaves the old file as it was.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "psctl/scheduleformat.h"

class ScheduleFile {
public:
    // Far more than 19 lines of 43 characters; a hand-edited file with
    // comments after its 19th line still fits.
    static constexpr std::size_t maxSize = 256 * 1024;

    explicit ScheduleFile(std::string path = scheduleFileName);

    // Reads the file as it is now; every earlier result is forgotten.
    void load();

    const std::string& path() const { return path_; }
    const ScheduleRecords& records() const { return records_; }
    bool missing() const { return missing_; }
    // Why the file could not be read, as a sentence about it ("abusedps.txt
    // is a FIFO, not a regular file"); empty when it was read or is missing.
    const std::string& unreadable() const { return unreadable_; }
    // The lines of the file that the schedule could not keep whole.
    const std::vector<int>& unusedLines() const { return unusedLines_; }
    // What the operator must know of the load, for the screen; empty when
    // the file was read whole or is missing.
    std::string loadNotice() const;

    // Whether records differ from what was read.
    bool changedFrom(const ScheduleRecords& records) const { return records != records_; }
    // Whether a save of records is wanted and allowed without asking: false
    // for an unchanged schedule from a file read in part or not at all.
    bool wantsSave(const ScheduleRecords& records) const;

    // Writes records over the file; empty on success, else the reason. The
    // first save after a load with unused lines keeps the file as read in
    // path.bak first, and does not replace the file if that fails.
    std::string save(const ScheduleRecords& records);
    // After a save that kept the old file: what to tell the operator.
    const std::string& backupNote() const { return backupNote_; }

    // Whether a schedule can be saved where the file lives: empty when a
    // file can be made beside it, else why not.
    std::string checkSavable() const;

private:
    std::string path_;
    ScheduleRecords records_{};
    bool missing_ = true;
    std::string unreadable_;
    std::vector<int> unusedLines_;
    std::string bytes_;  // the file as read, for the backup
    bool backupDue_ = false;
    std::string backupNote_;
};

// ScheduleSite: what psctl takes of the directory it runs in, before it
// takes the terminal, in this order:
//   1. the lock (schedulelock.h): taken by another psctl, or its name taken
//      by something that is no lock file: psctl must end;
//   2. whether a schedule can be saved there at all: a directory in which
//      no file can be made (not writable, a read-only file system) would
//      lose every edit at the end, so psctl ends before any is made;
//   3. the temporary files that saves cut short (psctl killed) left beside
//      the schedule: removed (only psctl's own, atomicfile.h);
//   4. the schedule file, read (schedulefile.h): never waiting, never more
//      than a schedule.
// open() does all that; what it says is for standard error.
//
// Ownership: the site owns the lock (held until the site is destroyed,
// which must come after the application) and the schedule file.
#pragma once
#include <memory>
#include <string>

#include "psctl/schedulefile.h"
#include "psctl/schedulelock.h"

class ScheduleSite {
public:
    explicit ScheduleSite(std::string schedulePath = scheduleFileName);

    // Empty when psctl may run; else why it must end, a sentence without
    // the program's name.
    std::string open();
    // What to say on standard error before the terminal is taken (the file
    // could not be read, or not all of it); empty when nothing.
    std::string warning() const;

    ScheduleFile& file() { return file_; }
    const ScheduleLock* lock() const { return lock_.get(); }
    int leftoversRemoved() const { return leftoversRemoved_; }

private:
    std::string path_;
    std::unique_ptr<ScheduleLock> lock_;
    ScheduleFile file_;
    int leftoversRemoved_ = 0;
};

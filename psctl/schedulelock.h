// ScheduleLock: one psctl per schedule file. Two programs in one directory
// would each save their own schedule over the other's at exit; so psctl
// takes an advisory lock (flock) on a lock file beside the schedule,
// "abusedps.txt.lock", for the whole run, and a second psctl that finds it
// taken ends before it touches the screen or the line.
//
// The lock is on a file of its own because the schedule itself is replaced
// by a rename at every save: a lock on it would stay with the old file. The
// lock file holds the owner's process id, for the second program's message,
// and is left in place at exit (removing it would let two later programs
// lock two different files). The kernel releases the lock when the process
// ends, however it ends.
//
// The lock file is only ever a regular file of its own: it is opened
// without following a symbolic link and without waiting, and anything else
// under its name (a link, dangling or not, a FIFO, a directory) is refused,
// its target untouched; psctl then ends as for a lock held by another.
//
// The process id is in the file before anybody can find it there: a new
// lock file is a temporary file (atomicfile.h's names), locked and written
// first, then linked to the lock's name; a lock file left by an earlier run
// is written over in one write, and until then it holds that run's id, of
// a process that has ended. A program that finds the lock taken reads the
// id, and reads again for a moment while the id is none or a dead process's.
//
// Where no lock file can be made or opened (a directory nobody may write),
// the program runs without the lock.
#pragma once
#include <string>

class ScheduleLock {
public:
    // refused: the lock's name is taken by something that is not a lock file.
    enum class State { held, inUse, refused, unavailable };

    explicit ScheduleLock(const std::string& schedulePath);
    ~ScheduleLock();
    ScheduleLock(const ScheduleLock&) = delete;
    ScheduleLock& operator=(const ScheduleLock&) = delete;

    State state() const { return state_; }
    // For inUse: "abusedps.txt is in use by another psctl (process 1234)";
    // for refused: why the lock file is not one ("abusedps.txt.lock is a
    // symbolic link, not a regular file").
    const std::string& message() const { return message_; }

private:
    enum class Step { done, again };
    Step openExisting(const std::string& schedulePath, const std::string& lockPath);
    Step createNew(const std::string& schedulePath, const std::string& lockPath);

    int fd_ = -1;
    State state_ = State::unavailable;
    std::string message_;
};

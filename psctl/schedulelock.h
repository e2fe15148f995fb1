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
// Where no lock file can be made or opened (a read-only directory, in which
// no schedule can be saved either), the program runs without the lock.
#pragma once
#include <string>

class ScheduleLock {
public:
    enum class State { held, inUse, unavailable };

    explicit ScheduleLock(const std::string& schedulePath);
    ~ScheduleLock();
    ScheduleLock(const ScheduleLock&) = delete;
    ScheduleLock& operator=(const ScheduleLock&) = delete;

    State state() const { return state_; }
    // For inUse: "abusedps.txt is in use by another psctl (process 1234)".
    const std::string& message() const { return message_; }

private:
    int fd_ = -1;
    State state_ = State::unavailable;
    std::string message_;
};

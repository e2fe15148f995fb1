// What the psctl tests share: a scratch directory that is the current
// directory while a test runs (the schedule file lives there), a fixed time
// zone, a wall clock the test sets, and a record of the requests the
// schedule queues with their payloads at that moment.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "link/txrequest.h"

namespace psctltest {

using Bytes = std::vector<std::uint8_t>;

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool hadTz_ = false;
    std::string previous_;
};

// While it lives, psctl's wall clock reads `now` (whole seconds).
class FakeWallClock {
public:
    explicit FakeWallClock(std::time_t start);
    ~FakeWallClock();
    FakeWallClock(const FakeWallClock&) = delete;
    FakeWallClock& operator=(const FakeWallClock&) = delete;
    static std::time_t now;
    static long nanoseconds;
};

// While it lives, queuePsRequest records instead of queueing.
struct QueuedRequest {
    TxRequest* request;
    Bytes payload;
};
class QueueRecorder {
public:
    QueueRecorder();
    ~QueueRecorder();
    QueueRecorder(const QueueRecorder&) = delete;
    QueueRecorder& operator=(const QueueRecorder&) = delete;
    static std::vector<QueuedRequest> queued;
    // The payloads of the list requests (item 7) queued, in order.
    static std::vector<Bytes> lists();
    static Bytes take();  // the one list queued since the last take; fails the test otherwise
};

// While it lives, files this process writes may not grow beyond `bytes`
// (RLIMIT_FSIZE, which holds for root as well), and SIGXFSZ is ignored as
// psctl ignores it: a write beyond fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long savedCur_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

// While it lives, this thread obeys file permissions as any user does, even
// as root: the capabilities that override them are out of its effective set
// (and come back at the end). Without root it changes nothing.
class ObeyFilePermissions {
public:
    ObeyFilePermissions();
    ~ObeyFilePermissions();
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;

private:
    bool dropped_ = false;
    std::uint32_t savedEffective_ = 0;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);
// 19 lines: the given ones, then free slots, each with CR LF.
std::string scheduleText(const std::vector<std::string>& lines);
// A list payload: 00 07, the length, each text with its zero byte.
Bytes listPayload(const std::vector<std::string>& texts);
std::string hex(const Bytes& b);
// Seconds since the epoch of a local time in the current zone.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second = 0);

}  // namespace psctltest

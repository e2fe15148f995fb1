#include "tests/psctl/psctlfixture.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "psctl/psrequests.h"
#include "psctl/wallclock.h"

namespace psctltest {

ScratchDir::ScratchDir()
{
    char tmpl[] = "/tmp/psctl-test.XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr)
        std::abort();
    path_ = made;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir()
{
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedTimeZone::ScopedTimeZone(const char* tz)
{
    if (const char* old = std::getenv("TZ")) {
        hadTz_ = true;
        previous_ = old;
    }
    setenv("TZ", tz, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (hadTz_)
        setenv("TZ", previous_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::time_t FakeWallClock::now = 0;
long FakeWallClock::nanoseconds = 0;

namespace {
std::timespec fakeWall()
{
    std::timespec ts{};
    ts.tv_sec = FakeWallClock::now;
    ts.tv_nsec = FakeWallClock::nanoseconds;
    return ts;
}
}  // namespace

FakeWallClock::FakeWallClock(std::time_t start)
{
    now = start;
    nanoseconds = 0;
    wallClock = fakeWall;
}

FakeWallClock::~FakeWallClock()
{
    wallClock = systemWallClock;
}

std::vector<QueuedRequest> QueueRecorder::queued;

namespace {
void record(TxRequest* r)
{
    Bytes payload;
    if (auto* list = dynamic_cast<PsTextListRequest*>(r))
        payload = list->payload();
    else if (auto* groups = dynamic_cast<PsGroupsRequest*>(r))
        payload = {0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, static_cast<std::uint8_t>(groups->count >> 8),
                   static_cast<std::uint8_t>(groups->count)};
    QueueRecorder::queued.push_back({r, payload});
}
}  // namespace

namespace {
void (*queueBefore)(TxRequest*) = nullptr;
}

QueueRecorder::QueueRecorder()
{
    queued.clear();
    queueBefore = queuePsRequest;
    queuePsRequest = record;
}

QueueRecorder::~QueueRecorder()
{
    queuePsRequest = queueBefore;
    queued.clear();
}

std::vector<Bytes> QueueRecorder::lists()
{
    std::vector<Bytes> out;
    for (const QueuedRequest& q : queued)
        if (q.payload.size() >= 4 && q.payload[0] == 0 && q.payload[1] == 7)
            out.push_back(q.payload);
    return out;
}

Bytes QueueRecorder::take()
{
    const std::vector<Bytes> l = lists();
    queued.clear();
    EXPECT_EQ(l.size(), 1u) << "lists queued";
    return l.empty() ? Bytes{} : l.back();
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    savedCur_ = limit.rlim_cur;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedCur_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler_);
}

namespace {
constexpr std::uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}  // namespace

ObeyFilePermissions::ObeyFilePermissions()
{
    __user_cap_data_struct data[2]{};
    if (!capabilities(data, false) || (data[0].effective & overrides) == 0)
        return;
    savedEffective_ = data[0].effective;
    data[0].effective &= ~overrides;
    dropped_ = capabilities(data, true);
    EXPECT_TRUE(dropped_) << "the capabilities that override file permissions could not be dropped";
}

ObeyFilePermissions::~ObeyFilePermissions()
{
    if (!dropped_)
        return;
    __user_cap_data_struct data[2]{};
    capabilities(data, false);
    data[0].effective = savedEffective_;
    capabilities(data, true);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string scheduleText(const std::vector<std::string>& lines)
{
    std::string s;
    for (std::size_t i = 0; i < 19; ++i)
        s += (i < lines.size() ? lines[i] : std::string("0 0~")) + "\r\n";
    return s;
}

Bytes listPayload(const std::vector<std::string>& texts)
{
    Bytes b{0, 7, 0, 0};
    for (const std::string& t : texts) {
        b.insert(b.end(), t.begin(), t.end());
        b.push_back(0);
    }
    const std::size_t n = b.size() - 4;
    b[2] = static_cast<std::uint8_t>(n >> 8);
    b[3] = static_cast<std::uint8_t>(n);
    return b;
}

std::time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string hex(const Bytes& b)
{
    std::string s;
    char buf[4];
    for (std::uint8_t v : b) {
        std::snprintf(buf, sizeof buf, s.empty() ? "%02X" : " %02X", v);
        s += buf;
    }
    return s;
}

}  // namespace psctltest

#include "views/programlog.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

const char* logName = nullptr;

}  // namespace

void enableProgramLog(const char* program)
{
    logName = program;
}

bool programLogEnabled()
{
    return logName != nullptr;
}

void programLog(const std::string& text)
{
    if (logName == nullptr)
        return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    char stamp[40];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03ld", ts.tv_nsec / 1000000);
    std::string line = std::string(stamp) + " " + logName + ": " + text + "\n";
    // One write a line; a log that cannot be written (standard error
    // closed) is nothing the program could do anything about.
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t w = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (w <= 0)
            break;
        done += static_cast<std::size_t>(w);
    }
}

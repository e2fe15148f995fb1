#include "control/rtfeed.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "control/commandline.h"
#include "control/commandset.h"

namespace {

std::string trimmedLine(std::string line)
{
    if (const std::size_t nl = line.find('\n'); nl != std::string::npos)
        line.resize(nl);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t b = 0, e = line.size();
    while (b < e && blank(line[b]))
        ++b;
    while (e > b && blank(line[e - 1]))
        --e;
    return line.substr(b, e - b);
}

// The first n characters of a UTF-8 text (bytes of a broken one count as
// characters: the command set refuses it whole anyway).
std::string firstCharacters(const std::string& text, std::size_t n, bool& cut)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == n) {
                cut = true;
                return text.substr(0, i);
            }
            ++chars;
        }
    }
    cut = false;
    return text;
}

}  // namespace

RtFeed::RtFeed(CommandSet& commands) : commands_(commands), pending_(commands) {}

RtFeed::~RtFeed()
{
    stop();
}

std::string RtFeed::start(const RtFeedOptions& options, std::int64_t nowNs)
{
    stop();
    options_ = options;
    if (options.file.empty())
        return "";
    const std::size_t slash = options.file.find_last_of('/');
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : options.file.substr(0, slash);
    name_ = slash == std::string::npos ? options.file : options.file.substr(slash + 1);
    if (name_.empty())
        return "--rt-file " + options.file + ": names a folder, not a file";
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0)
        return std::string("inotify_init1: ") + std::strerror(errno);
    const std::uint32_t mask = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
    if (inotify_add_watch(inotify_, folder_.c_str(), mask) < 0) {
        const std::string why =
            "--rt-file " + options.file + ": the folder " + folder_ + " cannot be watched: " + std::strerror(errno);
        stop();
        return why;
    }
    due_ = true;  // what the file says now goes first
    changedNs_ = nowNs;
    return "";
}

void RtFeed::stop()
{
    if (inotify_ >= 0)
        close(inotify_);
    inotify_ = -1;
    due_ = false;
    sentNs_ = -1;
    sent_.clear();
    defaultOut_ = false;
}

void RtFeed::readEvents(std::int64_t nowNs)
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(inotify_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->len == 0 || name_ != e->name)
                continue;
            if ((e->mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
                continue;  // gone: the text on the air stays until the timeout
            due_ = true;
            changedNs_ = nowNs;
        }
    }
}

std::string RtFeed::readFirstLine(bool& present) const
{
    std::ifstream in(options_.file, std::ios::binary);
    present = static_cast<bool>(in);
    std::string line;
    if (present) {
        // The first line only, and never more than a line may hold.
        line.resize(maxCommandLine);
        in.read(line.data(), static_cast<std::streamsize>(line.size()));
        line.resize(static_cast<std::size_t>(in.gcount()));
    }
    return trimmedLine(line);
}

void RtFeed::send(const std::string& text, const char* why, std::int64_t nowNs)
{
    CommandLine set;
    set.kind = CommandLine::Kind::set;
    set.key = "RT";
    set.value = text;
    pending_.take(set, std::string("RT=") + text + " (" + why + ")", nowNs);
    sent_ = text;
    sentNs_ = nowNs;
}

void RtFeed::service(std::int64_t nowNs, bool readable)
{
    if (inotify_ >= 0) {
        if (readable)
            readEvents(nowNs);
        if (due_ && (sentNs_ < 0 || nowNs >= sentNs_ + coalesceNs)) {
            due_ = false;
            bool present = false;
            std::string text = readFirstLine(present);
            if (present) {
                bool cut = false;
                text = firstCharacters(text, textMax, cut);
                if (cut)
                    tell("rt-file: the text is longer than " + std::to_string(textMax) + " characters: cut", true);
                if (text.empty() && options_.hasDefault) {
                    if (!defaultOut_ || sent_ != options_.defaultText) {
                        send(options_.defaultText, "the file holds no text", nowNs);
                        defaultOut_ = true;
                    }
                } else if (text != sent_ || defaultOut_) {
                    send(text, "the file changed", nowNs);
                    defaultOut_ = false;
                }
            }
        }
        if (options_.hasDefault && options_.timeoutNs > 0 && !defaultOut_ && !due_ &&
            nowNs >= changedNs_ + options_.timeoutNs) {
            send(options_.defaultText, "the file did not change for the timeout", nowNs);
            defaultOut_ = true;
        }
    }
    for (const PendingCommands::Answer& a : pending_.due(nowNs))
        tell("rt-file: " + a.command + " -> " + a.lines.back(), a.lines.back().rfind("ERR", 0) == 0);
}

void RtFeed::tell(const std::string& line, bool isProblem) const
{
    if (log)
        log(line);
    if (isProblem && problem)
        problem(line);
}

std::int64_t RtFeed::deadlineNs() const
{
    std::int64_t next = pending_.deadlineNs();
    auto earliest = [&](std::int64_t t) {
        if (t >= 0 && (next < 0 || t < next))
            next = t;
    };
    if (inotify_ >= 0) {
        if (due_)
            earliest(sentNs_ < 0 ? 0 : sentNs_ + coalesceNs);
        if (options_.hasDefault && options_.timeoutNs > 0 && !defaultOut_)
            earliest(changedNs_ + options_.timeoutNs);
    }
    return next;
}

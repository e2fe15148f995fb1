// RtFeed: now-playing radiotext from the file the playout system writes.
//
// --rt-file PATH: the file's first line (UTF-8, blanks and tabs around it
// trimmed, cut to the 64 characters a radiotext holds) becomes radiotext A
// through the command set (RT=...) whenever the file changes. inotify
// watches the file's folder, not the file, so that a file replaced by a
// rename, and one that appears only later, are seen as well as one written
// in place. A change within coalesceNs of the last text sent is held until
// then, and only the newest text goes: at most one radiotext a second. A
// text the command set refuses (a character code page 437 lacks, invalid
// UTF-8) is logged and not sent: the coder keeps the text before it. The
// same text again sends nothing; a file that vanishes sends nothing either.
//
// --rt-default TEXT with --rt-timeout SECONDS: after that long without a
// change of the file the default goes out (an empty first line counts as no
// text and brings the default at once); the next change brings the feed
// back.
//
// In the event loop like the server: fd() for TIdleWait, service() when it
// is readable or at deadlineNs(), and on every idle pass after the link ran
// (the answers to its sets are seen then).
//
// Owns its inotify descriptor; the command set is not owned.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "control/pendingcommands.h"

class CommandSet;

struct RtFeedOptions {
    std::string file;              // --rt-file; "" : no feed
    std::string defaultText;       // --rt-default
    bool hasDefault = false;
    std::int64_t timeoutNs = 0;    // --rt-timeout; 0 : none
};

class RtFeed {
public:
    static constexpr std::int64_t coalesceNs = 1'000'000'000;
    static constexpr std::size_t textMax = 64;

    explicit RtFeed(CommandSet& commands);
    ~RtFeed();
    RtFeed(const RtFeed&) = delete;
    RtFeed& operator=(const RtFeed&) = delete;

    // "" or why it cannot watch ("--rt-file /srv/np.txt: the folder /srv
    // cannot be watched: ..."). The file's text, if there is one, goes at the
    // first service().
    std::string start(const RtFeedOptions& options, std::int64_t nowNs);
    void stop();

    int fd() const { return inotify_; }
    // readable false: the loop's wait found the descriptor quiet, so only
    // what is due (a coalesced change, the default) is looked at.
    void service(std::int64_t nowNs, bool readable = true);
    std::int64_t deadlineNs() const;

    // One line for the log for each text sent and its answer, each refusal,
    // and the default taking over. Null: none.
    std::function<void(const std::string& line)> log;
    // The lines of those that the operator should see at once: a text cut
    // or refused. Null: none.
    std::function<void(const std::string& line)> problem;

private:
    void readEvents(std::int64_t nowNs);
    void tell(const std::string& line, bool isProblem) const;
    void send(const std::string& text, const char* why, std::int64_t nowNs);
    std::string readFirstLine(bool& present) const;

    CommandSet& commands_;
    PendingCommands pending_;
    RtFeedOptions options_;
    std::string folder_, name_;
    int inotify_ = -1;
    bool due_ = false;                 // the file changed and has not been read since
    std::int64_t changedNs_ = 0;       // the last change of the file (or the start)
    std::int64_t sentNs_ = -1;         // when a text went last
    std::string sent_;                 // the last text sent (UTF-8, as sent)
    bool defaultOut_ = false;          // the default is on the air
};

#include "views/programcontrol.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "control/coderreadback.h"
#include "control/commandset.h"
#include "control/controlserver.h"
#include "control/rtfeed.h"
#include "control/tatimeout.h"
#include "link/commnotice.h"
#include "pc/platform.h"
#include "tv/tbackend.h"
#include "tv/tprogram.h"
#include "tv/tscreen.h"
#include "views/applicationlink.h"
#include "views/linkeventlog.h"
#include "views/programlog.h"
#include "views/programoptions.h"
#include "views/statusnotes.h"

namespace {

// The COM port the programs' coder is on.
constexpr int coderCom = 1;

}  // namespace

ProgramControl::Parts* ProgramControl::running_ = nullptr;

namespace {

// Set by the loop's wait when it found the channel's or the feed's
// descriptor readable, taken by the next service().
bool serverReadable = true;
bool feedReadable = true;

}  // namespace

struct ProgramControl::Parts {
    Parts(const ProgramOptions& o, CommandExtension* extension, TIdleWait (*wait)())
        : options(o), commands(extension), server(commands), baseWait(wait)
    {
    }

    const ProgramOptions& options;
    CommandSet commands;
    ControlServer server;
    RtFeed feed{commands};
    std::unique_ptr<TaTimeout> taTimeout;  // only with --ta-timeout
    LinkEventLog linkLog;
    TIdleWait (*baseWait)();
    ControlOptions serverOptions;
    bool started = false;
    bool feedStarted = false;
    std::string note;
};

namespace {

constexpr std::int64_t nsPerSecond = 1'000'000'000;

// Whether a program listens on the socket at path.
bool socketAnswers(const std::string& path)
{
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return answers;
}

// What the TA timeout did: on the status line, so that the operator sees
// why TA went off, and in the log.
void taSwitchedOff(const std::string& why)
{
    statusMessage(why);
    programLog(why);
}

}  // namespace

ProgramControl::ProgramControl(const ProgramOptions& options, CommandExtension* extension, TIdleWait (*baseWait)())
    : parts_(std::make_unique<Parts>(options, extension, baseWait))
{
}

ProgramControl::~ProgramControl()
{
    stop();
}

std::string ProgramControl::start()
{
    Parts& p = *parts_;
    const ProgramOptions& o = p.options;
    p.serverOptions.socketPath = o.noSocket ? "" : o.socket.empty() ? defaultSocketPath(coderCom) : o.socket;
    p.serverOptions.group = o.controlGroup;
    p.serverOptions.listen = o.listen;
    p.serverOptions.tokenFile = o.tokenFile;
    p.server.log = programLog;
    std::string why = p.server.start(p.serverOptions);
    if (!why.empty() && !o.headless && !o.noSocket && o.socket.empty() &&
        !socketAnswers(p.serverOptions.socketPath)) {
        // The default place cannot hold a socket (no XDG_RUNTIME_DIR, and
        // /run/rdsctl is not ours): the operator at the terminal still gets
        // the program, without the channel, and is told why at the end. A
        // socket asked for, a service, or one that another instance serves
        // stop the program.
        p.note = "no command channel: " + why;
        p.serverOptions.socketPath.clear();
        why = p.server.start(p.serverOptions);
    }
    if (!why.empty())
        return why;
    p.started = true;
    if (!o.rtFile.empty()) {
        RtFeedOptions feed;
        feed.file = o.rtFile;
        feed.defaultText = o.rtDefault;
        feed.hasDefault = o.rtTimeoutS > 0;
        feed.timeoutNs = o.rtTimeoutS * nsPerSecond;
        p.feed.log = programLog;
        // On a terminal the operator sees a text the feed could not send.
        if (!o.headless)
            p.feed.problem = [](const std::string& line) { statusMessage(line); };
        if (const std::string why = p.feed.start(feed, pc::nowNs()); !why.empty()) {
            stop();
            return why;
        }
        p.feedStarted = true;
    }
    if (o.taTimeoutS > 0) {
        p.taTimeout = std::make_unique<TaTimeout>(p.commands, o.taTimeoutS * nsPerSecond);
        p.taTimeout->switchedOff = taSwitchedOff;
    }
    return {};
}

void ProgramControl::connect()
{
    running_ = parts_.get();
    commBroadcast = broadcast;
    TProgram::idleWaitHook = idleWait;
    idleService = service;
}

void ProgramControl::stop()
{
    Parts& p = *parts_;
    if (running_ == &p) {
        running_ = nullptr;
        commBroadcast = broadcastToApplication;
        TProgram::idleWaitHook = p.baseWait;
        idleService = nullptr;
    }
    p.taTimeout.reset();
    if (p.feedStarted) {
        p.feed.stop();
        p.feedStarted = false;
    }
    if (p.started) {
        p.server.stop();
        p.started = false;
    }
}

const std::string& ProgramControl::note() const
{
    return parts_->note;
}

std::string ProgramControl::describe() const
{
    const Parts& p = *parts_;
    std::string s;
    if (!p.serverOptions.socketPath.empty())
        s += "socket " + p.serverOptions.socketPath;
    if (!p.serverOptions.listen.empty())
        s += (s.empty() ? "" : ", ") + std::string("TCP ") + p.server.tcpAddress();
    if (s.empty())
        s = "no command channel";
    if (p.feedStarted)
        s += "; radiotext from " + p.options.rtFile;
    if (p.options.taTimeoutS > 0)
        s += "; TA off after " + std::to_string(p.options.taTimeoutS) + " s";
    return s;
}

void ProgramControl::broadcast(std::uint16_t command, void* info)
{
    coderReadback().hear(command, info);
    // The link log is the headless program's; on a terminal the status
    // line tells the same.
    if (running_ != nullptr && programLogEnabled())
        running_->linkLog.hear(command, info);
    broadcastToApplication(command, info);
}

TIdleWait ProgramControl::idleWait()
{
    if (running_ == nullptr)
        return TIdleWait{};
    Parts& p = *running_;
    TIdleWait wait = p.baseWait();
    // The channel's descriptor tells the loop to wake; the channel itself
    // is served in the idle time that follows, after the link, and reads
    // its descriptors only when the wait found them readable.
    wait.addFd(p.server.fd(), [] { serverReadable = true; });
    wait.addDeadline(p.server.deadlineNs());
    if (p.feedStarted) {
        wait.addFd(p.feed.fd(), [] { feedReadable = true; });
        wait.addDeadline(p.feed.deadlineNs());
    }
    if (p.taTimeout)
        wait.addDeadline(p.taTimeout->deadlineNs());
    return wait;
}

void ProgramControl::service()
{
    if (running_ == nullptr)
        return;
    Parts& p = *running_;
    const std::int64_t now = pc::nowNs();
    // A loop that never waits (the in-memory screen) reports nothing ready:
    // there every pass looks.
    const bool waits = TScreen::backend != nullptr && TScreen::backend->reportsReadiness();
    p.server.service(now, serverReadable || !waits);
    serverReadable = false;
    if (p.feedStarted)
        p.feed.service(now, feedReadable || !waits);
    feedReadable = false;
    if (p.taTimeout)
        p.taTimeout->service(now);
}

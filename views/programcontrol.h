// ProgramControl: the command channel of rdsctl or psctl and its feeds
// (control/), wired into the program's event loop and its log.
//
// - The link's broadcasts (broadcast(), for commBroadcast) go first to the
//   coder's read-back model, so that a get answers from the report the
//   windows are about to show, then to the log and to the application.
// - The event loop's wait (idleWait(), for TProgram::idleWaitHook) is the
//   program's own (the line, and psctl's next second) with the channel's
//   descriptor, the feed's, and the earliest deadline of them all and of the
//   TA timeout.
// - The program's idle time (service(), through views/applicationlink.h's
//   idleService) serves them after the link ran: commands are read and
//   answered, the feed is read, the TA timeout is checked.
//
// start() opens what the options ask for before the program takes the
// terminal, so that what keeps it from starting is said on standard error
// while the operator can read it: the socket served already by another
// instance (which is also what keeps a second instance off a port), a group
// or a token file that cannot be had. Nothing is left open then. One
// exception: on a terminal, a default socket that cannot be made (no
// XDG_RUNTIME_DIR, and /run/rdsctl not the user's) does not keep the
// operator from the windows; the program runs without it and note() says
// why, for the end of the run.
//
// The TA timeout's and the feed's events go to the log, and the TA timeout's
// "why" to the status line too (statusMessage), so the operator sees why TA
// went off. One instance at a time (the hooks are plain functions); the
// extension (psctl's keys) is not owned and must outlive it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tv/tbackend.h"

class CommandExtension;
struct ProgramOptions;

class ProgramControl {
public:
    // baseWait: what the loop sleeps on without the channel (linkIdleWait,
    // psctlIdleWait).
    ProgramControl(const ProgramOptions& options, CommandExtension* extension, TIdleWait (*baseWait)());
    ~ProgramControl();
    ProgramControl(const ProgramControl&) = delete;
    ProgramControl& operator=(const ProgramControl&) = delete;

    // "" or why the channel or a feed cannot start.
    std::string start();
    // Points commBroadcast, TProgram::idleWaitHook and idleService here.
    void connect();
    // Closes the channel and the feeds; the hooks go back to the link's own.
    void stop();

    // What start() opened, for the log: "socket /run/rdsctl/ttyUSB0.sock".
    std::string describe() const;
    // Why the channel runs without its default socket; "" when it does not.
    const std::string& note() const;

    static void broadcast(std::uint16_t command, void* info);
    static TIdleWait idleWait();
    static void service();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    static Parts* running_;  // the connected instance's, for the hooks
};

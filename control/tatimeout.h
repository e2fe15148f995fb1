// TaTimeout: --ta-timeout SECONDS. A traffic announcement that stays on
// makes every car radio in range leave its own audio, so TA on, as the
// coder reports it (whoever switched it on: a window, a channel, another
// program), is switched off (TA=0 through the command set) once it has been
// on for the timeout. The program is told why (switchedOff: for its status
// line and log). While the coder still reports TA on, it tries again every
// CommandSet::answerBoundNs.
//
// The instant TA went on is the one the coder's report of it was heard
// (pc::nowNs()). In the event loop like the server: service() at
// deadlineNs() and on every idle pass after the link ran.
//
// The command set and its read-back are not owned and must outlive it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "control/coderreadback.h"
#include "control/pendingcommands.h"

class CommandSet;

class TaTimeout : private ReadbackListener {
public:
    TaTimeout(CommandSet& commands, std::int64_t timeoutNs);
    ~TaTimeout() override;
    TaTimeout(const TaTimeout&) = delete;
    TaTimeout& operator=(const TaTimeout&) = delete;

    void service(std::int64_t nowNs);
    std::int64_t deadlineNs() const;

    // Why TA was switched off, once for each time ("TA switched off: on for
    // 300 s, the --ta-timeout"), and what became of it. Null: nobody.
    std::function<void(const std::string& text)> switchedOff;

private:
    void heard(std::uint16_t command, std::uint16_t code) override;

    CommandSet& commands_;
    PendingCommands pending_;
    std::int64_t timeoutNs_;
    std::int64_t onSinceNs_ = -1;    // TA reported on since then; -1: off
    std::int64_t nextTryNs_ = -1;    // when to switch it off (again)
};

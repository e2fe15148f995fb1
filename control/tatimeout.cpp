#include "control/tatimeout.h"

#include "control/commandline.h"
#include "control/commandset.h"
#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "pc/platform.h"

TaTimeout::TaTimeout(CommandSet& commands, std::int64_t timeoutNs)
    : commands_(commands), pending_(commands), timeoutNs_(timeoutNs)
{
    commands_.readback().addListener(this);
    if (commands_.readback().ta().value_or(false)) {
        onSinceNs_ = pc::nowNs();
        nextTryNs_ = onSinceNs_ + timeoutNs_;
    }
}

TaTimeout::~TaTimeout()
{
    commands_.readback().removeListener(this);
}

void TaTimeout::heard(std::uint16_t command, std::uint16_t code)
{
    if (command != cmCommReply || !item::taRange.contains(code))
        return;
    if ((code & 1) == 0) {
        onSinceNs_ = -1;
        nextTryNs_ = -1;
    } else if (onSinceNs_ < 0) {
        onSinceNs_ = pc::nowNs();
        nextTryNs_ = onSinceNs_ + timeoutNs_;
    }
}

void TaTimeout::service(std::int64_t nowNs)
{
    if (timeoutNs_ > 0 && nextTryNs_ >= 0 && nowNs >= nextTryNs_ && pending_.empty()) {
        CommandLine off;
        off.kind = CommandLine::Kind::set;
        off.key = "TA";
        off.value = "0";
        pending_.take(off, "TA=0", nowNs);
        nextTryNs_ = nowNs + CommandSet::answerBoundNs;
        if (switchedOff)
            switchedOff("TA switched off: on for " + std::to_string((nowNs - onSinceNs_) / 1'000'000'000) +
                        " s, longer than the --ta-timeout");
    }
    for (const PendingCommands::Answer& a : pending_.due(nowNs))
        if (!a.ok() && switchedOff)
            switchedOff("TA=0 after the --ta-timeout: " + a.lines.back());
}

std::int64_t TaTimeout::deadlineNs() const
{
    std::int64_t next = pending_.deadlineNs();
    if (timeoutNs_ > 0 && nextTryNs_ >= 0 && pending_.empty() && (next < 0 || nextTryNs_ < next))
        next = nextTryNs_;
    return next;
}

#include "control/pendingcommands.h"

#include <algorithm>

#include "control/commandset.h"
#include "link/txrequest.h"

PendingCommands::PendingCommands(CommandSet& commands) : commands_(commands) {}

void PendingCommands::take(std::string_view line, std::int64_t nowNs)
{
    CommandLine command;
    std::string error;
    if (!parseCommandLine(line, command, error)) {
        answer(std::string(line.substr(0, 80)), {"ERR " + error});
        return;
    }
    take(command, command.kind == CommandLine::Kind::auth ? "AUTH ***" : std::string(line), nowNs);
}

void PendingCommands::take(const CommandLine& command, std::string text, std::int64_t nowNs)
{
    Entry e;
    e.answer.command = std::move(text);
    e.command = command;
    if (command.kind == CommandLine::Kind::auth) {
        // Only the channel knows what AUTH means on it; here it is done.
        e.decided = true;
        e.answer.lines = {"OK"};
    } else if (command.kind == CommandLine::Kind::set) {
        e.isSet = true;
        e.boundNs = nowNs + CommandSet::answerBoundNs;
        SetStarted started = commands_.set(command);
        if (!started.error.empty()) {
            e.decided = true;
            e.answer.lines = {"ERR " + started.error};
        } else {
            for (TxRequest* r : started.carriers)
                if (r != nullptr)
                    e.carriers.push_back({r, r->acknowledged});
        }
    }
    queue_.push_back(std::move(e));
}

void PendingCommands::answer(std::string text, std::vector<std::string> lines)
{
    Entry e;
    e.answer.command = std::move(text);
    e.answer.lines = std::move(lines);
    e.decided = true;
    queue_.push_back(std::move(e));
}

bool PendingCommands::settle(Entry& e, std::int64_t nowNs)
{
    if (e.decided)
        return true;
    if (e.isSet) {
        // The frame on the wire when the set was queued may carry the values
        // before it; the one after it cannot. So: a second frame
        // acknowledged since, or one after which the request was dropped
        // (it would have been queued again had the set come while that frame
        // was out). A request that others keep setting is thus never waited
        // for beyond two frames.
        const bool acknowledged = std::all_of(e.carriers.begin(), e.carriers.end(), [](const Carrier& c) {
            const std::uint32_t since = c.request->acknowledged - c.acknowledged;
            return since >= 2 || (since >= 1 && c.request->queued == 0);
        });
        if (acknowledged) {
            e.answer.lines = {"OK"};
            freshAfter_ = std::max(freshAfter_, commands_.readback().cyclesComplete() + 1);
        } else if (nowNs >= e.boundNs) {
            e.answer.lines = {"ERR no answer from the coder"};
        } else {
            return false;
        }
        e.decided = true;
        return true;
    }
    // A get, at the head: it waits for the coder's report after this
    // speaker's last set, within the bound.
    if (e.boundNs == 0)
        e.boundNs = nowNs + CommandSet::answerBoundNs;
    if (commands_.readback().cyclesComplete() < freshAfter_ && nowNs < e.boundNs)
        return false;
    e.answer.lines = commands_.get(e.command, nowNs);
    e.decided = true;
    return true;
}

std::vector<PendingCommands::Answer> PendingCommands::due(std::int64_t nowNs)
{
    std::vector<Answer> answers;
    // Every set in flight is looked at, not only the head: one acknowledged
    // behind a slow one keeps its OK (and the count it saw) for its turn.
    for (Entry& e : queue_)
        if (e.isSet)
            settle(e, nowNs);
    while (!queue_.empty() && settle(queue_.front(), nowNs)) {
        answers.push_back(std::move(queue_.front().answer));
        queue_.pop_front();
    }
    return answers;
}

std::int64_t PendingCommands::deadlineNs() const
{
    std::int64_t next = -1;
    for (const Entry& e : queue_)
        if (!e.decided && e.boundNs > 0 && (next < 0 || e.boundNs < next))
            next = e.boundNs;
    return next;
}

// PendingCommands: the commands of one speaker (a client of the channel, a
// feed), answered in the order they came, several in flight at once.
//
// A set starts when it is taken: its value is checked and its requests are
// queued at once (CommandSet::set), so that the frames of many commands
// travel back to back. It is answered "OK" once the coder has acknowledged,
// for each request that carries it, a frame that began after the set (the
// request's acknowledged count grew by two since, or by one and the request
// was dropped: see settle()), "ERR <reason>" at once
// when refused, and "ERR no answer from the coder" when answerBoundNs passed
// first (the request stays queued, as a window's does, and goes out when the
// coder answers again).
//
// A get is answered when its turn comes: after every command before it. A
// get that follows a set of the same speaker also waits until the coder has
// completed one more cycle after that set's acknowledgement, so that it
// reads the coder's report of the new value (PI=C201 then PI? answers
// PI=C201); when the coder stays silent it answers what was last reported
// once the bound has passed.
//
// The link is seen as it stood when due() runs: call it from the event loop
// (after the link ran, and at deadlineNs()), never from a link broadcast.
// Owns nothing; the command set must outlive it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "control/commandline.h"

class CommandSet;
class TxRequest;

class PendingCommands {
public:
    struct Answer {
        std::string command;             // the line as taken (a token is not kept)
        std::vector<std::string> lines;  // ending in "OK" or an "ERR ..." line
        bool ok() const { return !lines.empty() && lines.back() == "OK"; }
    };

    explicit PendingCommands(CommandSet& commands);

    // One line as the speaker sent it, without its line end.
    void take(std::string_view line, std::int64_t nowNs);
    // A command taken apart already; text is what the log shows of it.
    void take(const CommandLine& command, std::string text, std::int64_t nowNs);
    // An answer decided already (a refusal the speaker's channel made), in
    // its turn.
    void answer(std::string text, std::vector<std::string> lines);

    // The answers that are due now, in order.
    std::vector<Answer> due(std::int64_t nowNs);
    // When an answer falls due without the link moving (a bound runs out);
    // -1: none.
    std::int64_t deadlineNs() const;
    std::size_t size() const { return queue_.size(); }
    bool empty() const { return queue_.empty(); }

private:
    struct Carrier {
        TxRequest* request;
        std::uint32_t acknowledged;  // its count when the set queued it
    };
    struct Entry {
        Answer answer;
        CommandLine command;
        bool isSet = false;
        bool decided = false;        // answer.lines hold the answer
        std::int64_t boundNs = 0;    // a set: when it is given up; a get: set when its turn came
        std::vector<Carrier> carriers;
    };

    bool settle(Entry& e, std::int64_t nowNs);

    CommandSet& commands_;
    std::deque<Entry> queue_;
    std::uint64_t freshAfter_ = 0;   // the coder's cycle count that gets wait for
};

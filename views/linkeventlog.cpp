/*
 * Turns the link's broadcasts into log lines. hear() steps a state from starting to up, then
 * between up and down, and writes a line when it changes; the latest error text is kept so that a
 * later line can give it as the reason. checkPort() likewise logs the port's problem when it
 * differs from the one seen before.
 */
#include "views/linkeventlog.h"

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "link/serialport.h"
#include "views/programlog.h"

// An empty sink is replaced by programLog, since calling an empty std::function throws.
LinkEventLog::LinkEventLog(Sink sink) : log_(sink ? std::move(sink) : Sink(programLog))
{
}

void LinkEventLog::hear(std::uint16_t command, void* info)
{
    // The port is looked at when the status line looks at it: at the start
    // and the failure of each poll cycle.
    if (command == cmCommState || command == cmCommError)
        checkPort();
    switch (command) {
    case cmCommState: {
        // The link starts taking the coder for answering; its first
        // completed cycle is what says it does.
        const auto* notice = static_cast<const CommNotice*>(info);
        // After a loss this notice no longer counts: only coderAnswers brings the state from down
        // to up.
        if (state_ == State::starting && notice != nullptr && notice->code == itemvalue::linkOk) {
            state_ = State::up;
            log_("link up: the coder answers");
        }
        break;
    }
    case cmCommError:
        lastError_ = info != nullptr ? static_cast<const char*>(info) : "";
        if (state_ == State::starting && !toldWaiting_) {
            toldWaiting_ = true;
            log_("link: no answer from the coder yet (" + lastError_ + ")");
        }
        break;
    case cmCommHealth: {
        const auto* notice = static_cast<const CommNotice*>(info);
        if (notice == nullptr)
            break;
        if (notice->code == coderAnswers && state_ != State::up) {
            state_ = State::up;
            log_("link up: the coder answers");
        } else if (notice->code == coderSilent && state_ == State::up) {
            state_ = State::down;
            log_("link down: the coder stopped answering" +
                       (lastError_.empty() ? std::string() : " (" + lastError_ + ")"));
        }
        break;
    }
    default:
        break;
    }
}

void LinkEventLog::checkPort()
{
    std::string problem = SerialPort::lineProblem();
    if (portChecked_ && problem == portProblem_)
        return;
    // Taken before portProblem_ is overwritten: a first look that finds no problem logs nothing,
    // an empty problem after a bad one logs the port as ready.
    const bool wasBad = portChecked_ && !portProblem_.empty();
    portChecked_ = true;
    portProblem_ = std::move(problem);
    if (!portProblem_.empty())
        log_("port: " + portProblem_);
    else if (wasBad)
        log_("port: COM1 ready");
}

// LinkEventLog: what of the link a log must tell (views/programlog.h): the
// link going up and down, with the reason, and the port's problems as they
// come and go. It hears the link's broadcasts (hear(), called by the
// program for each) and looks at the port at the start and the failure of
// each poll cycle, as the status line does (checkPort()).
//
//     link: no answer from the coder yet (No response)
//     link up: the coder answers
//     link down: the coder stopped answering (No response)
//     port: COM1: open /dev/ttyUSB0: No such file or directory
//     port: COM1 ready
//
// The errors of single exchanges while the coder answers are not logged:
// the link repeats them within a cycle, and a line with an occasional fault
// would fill the journal. A link that goes down names the last one.
//
// The lines go to the program's log (programLog) unless a test gives a
// sink of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class LinkEventLog {
public:
    using Sink = std::function<void(const std::string& line)>;
    explicit LinkEventLog(Sink sink = {});

    void hear(std::uint16_t command, void* info);
    void checkPort();

private:
    enum class State { starting, up, down };
    Sink log_;
    State state_ = State::starting;
    std::string lastError_;
    bool toldWaiting_ = false;
    bool portChecked_ = false;
    std::string portProblem_;
};

// SimPty: the pseudo-terminal q47sim serves on. We own the master; the
// program opens the slave as its serial device. We also keep a slave
// descriptor of our own open (and never read it): the master then never
// sees a hang-up when the program closes the device, so the program may end
// and start again while we keep serving. Closing the master is, to the
// program, the cable pulled.
//
// The slave is set raw at 9600 baud, with no modem control (CLOCAL). Both
// descriptors are non-blocking and close-on-exec, and belong to this object:
// the destructor closes them.
#pragma once
#include <string>

class SimPty {
public:
    SimPty() = default;
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;
    ~SimPty();

    // Opens the pair. False: error names the call that failed
    // ("posix_openpt", "tcsetattr /dev/pts/4"), and errno says why.
    bool open(std::string& error);

    int master() const { return master_; }
    // The slave's path, as the program opens it.
    const std::string& slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// SimPty; see simpty.h.
#include "coder/simpty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

SimPty::~SimPty()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

// On failure the descriptors opened so far stay in the members, and the destructor closes them.
bool SimPty::open(std::string& error)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        error = "posix_openpt";
        return false;
    }
    // Both must succeed before the slave is opened below, as a locked slave refuses to open.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = "grantpt/unlockpt";
        return false;
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        error = "ptsname";
        return false;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) {
        error = "open " + slavePath_;
        return false;
    }
    termios t{};
    if (tcgetattr(slave_, &t) != 0) {
        error = "tcgetattr " + slavePath_;
        return false;
    }
    // Raw mode turns off echo and newline translation, which would otherwise send the coder's
    // bytes back to the master or alter binary data.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(slave_, TCSANOW, &t) != 0) {
        error = "tcsetattr " + slavePath_;
        return false;
    }
    return true;
}

// Ptys standing in for serial devices: the test owns the master behind a
// stable symlink (closing it is the cable pulled, a new master is the device
// plugged back), as the simulated coder does.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace pctest {

struct Pty {
    int master = -1;
    std::string slave;
};

inline Pty openPty()
{
    Pty p;
    p.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (p.master < 0 || grantpt(p.master) != 0 || unlockpt(p.master) != 0)
        return {};
    p.slave = ptsname(p.master);
    return p;
}

// Points path at target, atomically, as udev does with its by-id links. A
// link that could not be made fails the test, and going on is harmless: the
// device then stays closed, and what the test expects of it fails as well.
inline void relink(const std::string& target, const std::string& path)
{
    const std::string tmp = path + ".new";
    ::unlink(tmp.c_str());
    EXPECT_EQ(::symlink(target.c_str(), tmp.c_str()), 0) << tmp << ": " << std::strerror(errno);
    EXPECT_EQ(::rename(tmp.c_str(), path.c_str()), 0) << path << ": " << std::strerror(errno);
}

// A scratch directory for the links, removed with everything in it.
class ScratchDir {
public:
    ScratchDir()
    {
        char dirTemplate[] = "/tmp/pc-pty-XXXXXX";
        if (::mkdtemp(dirTemplate))
            path_ = dirTemplate;
    }
    ~ScratchDir()
    {
        for (const char* name : {"coder", "coder.new"})
            ::unlink((path_ + "/" + name).c_str());
        ::rmdir(path_.c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A terminal's settings, to tell whether anybody changed them.
inline std::string settingsOf(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return "tcgetattr: " + std::string(std::strerror(errno));
    char text[64];
    std::snprintf(text, sizeof text, "iflag %x oflag %x cflag %x lflag %x speed %u/%u cc", t.c_iflag, t.c_oflag,
                  t.c_cflag, t.c_lflag, cfgetispeed(&t), cfgetospeed(&t));
    std::string s = text;
    for (cc_t c : t.c_cc) {
        std::snprintf(text, sizeof text, " %02x", c);
        s += text;
    }
    return s;
}

}  // namespace pctest

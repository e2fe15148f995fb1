#include "pc/termiosformat.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace pc {

namespace {

struct Speed {
    std::uint32_t baud;
    speed_t code;
};

const Speed speeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},   {200, B200},
    {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400}, {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

speed_t nearestSpeed(std::uint32_t baud)
{
    const Speed* best = &speeds[0];
    for (const Speed& s : speeds) {
        const auto d = [baud](std::uint32_t b) { return b > baud ? b - baud : baud - b; };
        if (d(s.baud) < d(best->baud))
            best = &s;
    }
    return best->code;
}

std::string speedName(speed_t code)
{
    for (const Speed& s : speeds)
        if (s.code == code)
            return std::to_string(s.baud) + " baud";
    return "its speed";  // none of ours: not one termiosFor() asks for
}

std::string parityName(tcflag_t cflag)
{
    if ((cflag & PARENB) == 0)
        return "no parity";
    if (cflag & CMSPAR)
        return cflag & PARODD ? "mark parity" : "space parity";
    return cflag & PARODD ? "odd parity" : "even parity";
}

int dataBits(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

}  // namespace

termios termiosFor(const termios& found, const LineFormat& format)
{
    termios t = found;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CRTSCTS | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | ISTRIP | IGNBRK | BRKINT);
    t.c_iflag |= INPCK | PARMRK;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    switch (format.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    switch (format.parity) {
    case Parity::none: break;
    case Parity::odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::even: t.c_cflag |= PARENB; break;
    case Parity::mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::space: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (format.stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (format.baud != 0) {
        cfsetispeed(&t, nearestSpeed(format.baud));
        cfsetospeed(&t, nearestSpeed(format.baud));
    } else {
        cfsetispeed(&t, cfgetispeed(&found));
        cfsetospeed(&t, cfgetospeed(&found));
    }
    return t;
}

std::string formatNotTaken(const termios& wanted, const termios& got, bool pty)
{
    std::string missing;
    const auto add = [&missing](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
    const tcflag_t w = wanted.c_cflag;
    const tcflag_t g = got.c_cflag;
    if (cfgetospeed(&wanted) != cfgetospeed(&got) || cfgetispeed(&wanted) != cfgetispeed(&got))
        add(speedName(cfgetospeed(&wanted)));
    if (!pty && (w & CSIZE) != (g & CSIZE))
        add(std::to_string(dataBits(w)) + " data bits");
    // Which parity is only a question while there is one; whether there is
    // one, only off a pty.
    const tcflag_t parityBits = (pty ? 0 : PARENB) | ((w & PARENB) ? PARODD | CMSPAR : 0);
    if ((w & parityBits) != (g & parityBits))
        add(parityName(w));
    if ((w & CSTOPB) != (g & CSTOPB))
        add(w & CSTOPB ? "2 stop bits" : "1 stop bit");
    return missing.empty() ? missing : missing + " not taken";
}

bool isPty(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned major = ::major(st.st_rdev);
    if (major >= 136 && major <= 143)  // the Unix98 pty slaves
        return true;
    unsigned number = 0;
    return ::ioctl(fd, TIOCGPTN, &number) == 0;
}

}  // namespace pc

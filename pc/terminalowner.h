// terminalOwner: whether a terminal device is somebody's terminal rather than
// a serial line that is free to take.
//
// A path that named a serial line can come to name a terminal: a pty number
// that the simulated coder had is given to the next terminal window once the
// simulator is gone, and RDS_COM1=/dev/tty names our own screen. Setting such
// a device raw at 9600 baud would send polls into someone's shell. So a host
// line asks this before it changes anything on a device it has opened.
//
// A terminal is taken to be in use when it is this program's own (its
// controlling terminal, /dev/tty, the terminal on standard input, output or
// error) or the controlling terminal of any other process. The kernel tells
// a session's terminal through TIOCGSID only to that session, so the other
// processes' controlling terminals are read from /proc/<pid>/stat. Processes
// that /proc hides (hidepid) belong to other users, whose terminals we could
// not open for writing anyway.
//
// Nothing here changes the device; no error is reported (a check that cannot
// be made finds nobody).
#pragma once

namespace pc {

enum class TerminalOwner {
    nobody,        // no process has it as its terminal: a line we may take
    thisProgram,   // our own terminal
    otherSession,  // another session's controlling terminal
};

// fd: an open terminal device (tcgetattr succeeded on it).
TerminalOwner terminalOwner(int fd);

}  // namespace pc

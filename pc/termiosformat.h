// The UART's character format in termios terms, and what a device took of it.
//
// termiosFor() gives the settings a host line asks of its device for a
// format: raw (cfmakeraw), CLOCAL and CREAD, no flow control, VMIN = VTIME =
// 0, errors marked in band (INPCK and PARMRK with IGNPAR, ISTRIP, IGNBRK and
// BRKINT clear: see parmrkreader.h), and the format's size, parity, stop
// bits and speed. The speed is the standard one nearest to 115200 / divisor
// (exact for the usual rates); a divisor of 0 stops a UART's clock, and the
// speed found is kept. Whatever else the found settings hold is kept too.
//
// formatNotTaken() compares the settings asked for with those read back
// after tcsetattr, which reports success when the device took any part of
// the request: a USB adapter that cannot do 2 stop bits or a parity drops
// them without a word. It names what is missing ("2 stop bits not taken",
// "even parity, 9600 baud not taken"), or gives "" when the format is all
// there. A pty has no wire: it forces CS8 and clears PARENB, legitimately,
// so on a pty the size and the parity enable are not compared (its speed,
// PARODD, CMSPAR and CSTOPB stick and are).
//
// The two are pure functions; isPty() looks at an open descriptor. Nothing
// here fails.
#pragma once
#include <termios.h>

#include <string>

#include "pc/linebackend.h"

namespace pc {

termios termiosFor(const termios& found, const LineFormat& format);

std::string formatNotTaken(const termios& wanted, const termios& got, bool pty);

// Whether fd is a pseudo-terminal: a slave (/dev/pts/N, majors 136..143)
// or a master (which answers TIOCGPTN). False when that cannot be told.
bool isPty(int fd);

}  // namespace pc

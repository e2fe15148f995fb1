// The platform under the programs, beyond the PC's own calls in pc.h: opening
// and attaching the lines behind COM1 and COM2, what the UI's event loop may
// sleep on, and the hooks that tests use.
//
// All of these work on pc::machine() and are safe during static
// initialisation. Nothing here blocks; failures are return values.
#pragma once
#include <cstdint>
#include <string>

#include "pc/linebackend.h"

namespace pc {

// Opens the devices of COM1 and COM2 that RDS_COM1 and RDS_COM2 name
// (defaults /dev/ttyS0, /dev/ttyS1, while the variable is not set) unless
// done already; a program calls it in main() once it knows it will run.
// The first call into pc/ only names the ports: each configured port's COM
// table word is set (the driver's objects, built during static
// initialisation, read it), and its UART stays unconnected until then, so
// that a program asked for --help touches no device. A device that cannot
// be had yet (missing, held by another program, refused as somebody's
// terminal) makes a silent line that is tried again every second, as after
// a hang-up; one that opens takes the UART's settings of the moment. The
// value "sim" leaves the UART unconnected until attachLine gives it a line.
// An empty value or "none" says that the PC has no such port: its COM
// table word is 0 and nothing is opened.
void open();
// Gives the host devices their own termios settings back and closes them.
// Runs by itself at exit.
void close();

// Connects an in-process line (not owned) to COM1 or COM2 and sets the COM
// table word to the port's base; null disconnects it and clears the word.
// Replaces, and releases, a host device that was there.
void attachLine(int com, LineBackend* line);
LineBackend* attachedLine(int com);
// Makes path COM1's or COM2's device and sets the port's COM table word;
// false when the device cannot be had now (deviceError(com) tells why), in
// which case it is tried again every second.
bool openDevice(int com, const std::string& path);
// Why com's line does not carry the UART's characters now (its
// LineBackend::problem()): why its device is not in use ("open
// /dev/ttyUSB0: No such file or directory", "open /dev/ttyUSB0: in use by
// another program", "refused /dev/pts/3: the terminal of another session"),
// or the part of the format the device in use did not take ("tcsetattr
// /dev/ttyUSB0: 2 stop bits not taken"); "" when there is none (and for an
// in-process line or no port).
std::string deviceError(int com);
// RDS_COMn said "sim": the program is to attach the simulated coder.
bool simulatedPort(int com);

// What the UI's event loop may sleep on without delaying the link: the
// line's descriptor and the next deadline (the instant the characters the
// driver waits for can be in, capped by the instant its time-out is
// decided; the next scripted arrival; the next reopen attempt; a stalled
// transmitter's bound). Also a call into pc/: pending characters are
// delivered, and a line sends what it has gathered.
TIdleWaitInfo idleWait();
// The loop found the descriptor that idleWait() named readable.
void lineReadable();

// The serial driver's receive wait, for idleWait(): it needs `characters`
// more characters (at least 1) since pc's instant sinceNs, and decides its
// time-out when the tick count reaches giveUpTick; reading the clock from
// that tick on first takes in what the device has. endReceiveWait() when
// the wait is over (a character came, or the time-out was decided). No port
// is touched; nothing fails.
void beginReceiveWait(unsigned characters, std::int64_t sinceNs, std::int32_t giveUpTick);
void endReceiveWait();

// A call into pc/ that does nothing else: the lines' housekeeping and the
// delivery of waiting characters to the receive interrupt. The programs do
// not need it: every call into pc/ delivers, and the driver's receive()
// looks at its buffer again right after reading the clock, so what reached
// the host while the user interface ran is taken before a time-out is
// judged. It is here for code that wants the delivery without touching a
// port or the clock (tests).
void deliverPending();

// pc's clock: CLOCK_MONOTONIC ns, or the TestClock's while one exists.
// Reading it does not step a TestClock and delivers nothing.
std::int64_t nowNs();
std::int32_t currentTick();
// pc's clock at the first instant of tick.
std::int64_t tickDeadlineNs(std::int32_t tick);

// For tests.
void pokeBios(std::uint16_t offset, std::uint16_t value);
unsigned refusedPortAccesses();
void setAbortOnRefusedPort(bool on);
bool interruptsEnabled();
// Back to the start-up state: lines detached, registers, vectors, 8259,
// BIOS words and the refusal count reset.
void resetMachine();

}  // namespace pc

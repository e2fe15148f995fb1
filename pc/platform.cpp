#include "pc/platform.h"

#include "pc/machine.h"

namespace pc {

void open() { machine().openDevices(); }
void close() { machine().release(); }
void attachLine(int com, LineBackend* line) { machine().attachLine(com, line); }
LineBackend* attachedLine(int com) { return machine().line(com); }
bool openDevice(int com, const std::string& path) { return machine().openDevice(com, path); }
std::string deviceError(int com) { return machine().deviceError(com); }
bool simulatedPort(int com) { return machine().simulated(com); }
TIdleWaitInfo idleWait() { return machine().idleWait(); }
void lineReadable() { machine().lineReadable(); }
void beginReceiveWait(unsigned characters, std::int64_t sinceNs, std::int32_t giveUpTick)
{
    machine().beginReceiveWait(characters, sinceNs, giveUpTick);
}
void endReceiveWait() { machine().endReceiveWait(); }
void deliverPending() { machine().deliverPending(); }
std::int64_t nowNs() { return machine().nowNs(); }
std::int32_t currentTick() { return machine().currentTick(); }
std::int64_t tickDeadlineNs(std::int32_t tick) { return machine().tickDeadlineNs(tick); }
void pokeBios(std::uint16_t offset, std::uint16_t value) { machine().pokeBios(offset, value); }
unsigned refusedPortAccesses() { return machine().refusedPortAccesses(); }
void setAbortOnRefusedPort(bool on) { machine().abortOnRefusedPort = on; }
bool interruptsEnabled() { return machine().interruptsEnabled(); }
void resetMachine() { machine().reset(); }

}  // namespace pc

// AbusedPsWindow: "Abused PS", the weekly schedule of free PS texts. It lists
// the 19 slots one per line, shows the PS the coder sends now and the RDS
// groups per PS change, and runs the schedule: on every cmTimeTick it works
// out which texts are due and sends the coder the list of them whenever that
// set changes (and at the first tick, and after every Store).
//
// The schedule file: read from "abusedps.txt" in the current directory when
// the window is built (schedulefile.h for the format and how damaged lines
// are read). It is written back when the program quits: at cmQuit, while the
// screen is still there, so that a save that fails can say so and offer to
// keep the program running with the schedule in memory; and, as the last
// resort, when the window is destroyed without such a save (a termination
// signal, a quit that other windows refused at first). A save in the
// destructor that fails is kept for the program to report after the screen
// is gone (unsavedReason()).
//
// Schedule state: running (ticks evaluate), forced (the next tick sends
// whatever changed); both set at construction and by cmScheduleResume,
// running cleared by cmScheduleHold (the editor's Insert).
//
// Its views belong to it; the pointers are not owned.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "psctl/schedulefile.h"
#include "tv/tdialog.h"

class PsScheduleEntry;
class TextOutView;
class UnsignedInputLine;

class AbusedPsWindow : public TDialog {
public:
    AbusedPsWindow();
    ~AbusedPsWindow() override;

    void handleEvent(TEvent& event) override;
    // cmQuit saves the schedule; a failed save asks whether to quit anyway.
    Boolean valid(ushort command) override;

    // One schedule tick at the time t (seconds since the epoch).
    void timeTick(std::time_t t);
    // Marks the slots due at t; true when any slot's mark changed.
    bool updateActive(std::time_t t);
    // Queues the list of the marked slots' texts and says so (cmPsListQueued).
    void sendList();

    // Writes the schedule now; empty on success, else the reason.
    std::string save();
    // Why the last save on destruction failed; empty when it did not.
    static const std::string& unsavedReason();

    PsScheduleEntry* slots[scheduleSlotCount];
    TextOutView* currentReadout;
    std::uint16_t forced = 1;
    std::uint16_t running = 1;
    UnsignedInputLine* groupsInput;
    TextOutView* groupsReadout;

private:
    bool savedAtQuit_ = false;  // saved at cmQuit, and nothing stored since
};

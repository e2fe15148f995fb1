// AbusedPsWindow: "Abused PS", the weekly schedule of free PS texts. It lists
// the 19 slots one per line, shows the PS the coder sends now and the RDS
// groups per PS change, and runs the schedule: on every cmTimeTick it works
// out which texts are due and sends the coder the list of them whenever that
// set changes (and at the first tick, and after every Store).
//
// The coder is kept in step: whenever it may have restarted (errors on the
// line, a new DSP reboot count: coderrestartwatch.h) the list it should
// have goes again, at once into the queue, where it waits until the coder
// answers; the editor's inserted text instead of the schedule's list while
// it holds the schedule. A list already waiting is not queued twice.
//
// The schedule file (schedulefile.h): the window starts with the slots the
// program read before it took the terminal, and writes them back when the
// program quits: at cmQuit, while the screen is still there, so that a save
// that fails can say so and offer to keep the program running with the
// schedule in memory; and, as the last resort, when the window is destroyed
// without such a save (a termination signal, a quit that other windows
// refused at first). A save in the destructor that fails is kept for the
// program to report after the screen is gone (unsavedReason()).
//
// What is written follows the file's load: an unchanged schedule from a
// file that was read in part or not at all is not written (the file keeps
// the lines the schedule could not use); a file that could not be read is
// replaced only when the operator says so at cmQuit, and never under a
// termination signal, when nobody can be asked.
//
// Schedule state: running (ticks evaluate), forced (the next tick sends
// whatever changed); both set at construction and by cmScheduleResume,
// running cleared by cmScheduleHold (the editor's Insert).
//
// Its views belong to it; the pointers are not owned. The schedule file
// belongs to the program and must outlive the window.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "psctl/coderrestartwatch.h"
#include "psctl/scheduleformat.h"
#include "tv/tdialog.h"

class PsScheduleEntry;
class ScheduleFile;
class TextOutView;
class UnsignedInputLine;

class AbusedPsWindow : public TDialog {
public:
    explicit AbusedPsWindow(ScheduleFile& file);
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

    // The slots as the file holds them.
    ScheduleRecords records() const;
    // Writes the schedule now; empty on success, else the reason.
    std::string save();
    // Why the last save on destruction failed or did not happen; empty
    // when it did not fail.
    static const std::string& unsavedReason();

    PsScheduleEntry* slots[scheduleSlotCount];
    TextOutView* currentReadout;
    std::uint16_t forced = 1;
    std::uint16_t running = 1;
    UnsignedInputLine* groupsInput;
    TextOutView* groupsReadout;

private:
    // The list the coder should have again after a restart.
    void sendAgain();
    // Why the schedule may not be written without asking; empty when it may.
    std::string needsConsent() const;

    ScheduleFile& file_;
    CoderRestartWatch restartWatch_;
    bool savedAtQuit_ = false;        // saved (or left alone) at cmQuit, and nothing stored since
    bool replaceConfirmed_ = false;   // the operator chose to replace a file that could not be read
};

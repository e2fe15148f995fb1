// PsEditDialog: "Scrollable PS editing", the modal editor of one schedule
// slot: its text (up to 43 characters, with a ruler marking the 8-character
// pieces the coder shows and a history list) and its window of the week.
//
// - "Store" (also Enter): only when every input holds a number, the slot
//   takes the text and the two week times, its line is redrawn, and its
//   window resumes the schedule with a forced send at the next tick. With an
//   input that does not parse nothing is stored and the dialog stays open.
// - "Insert": sends the text to the coder at once, as a list of one text,
//   and holds the schedule so that the next tick does not replace it while
//   the dialog is open; the slot is not changed.
// - "Cancel" (also Esc): the slot keeps its data; after an Insert the
//   schedule resumes with a forced send.
//
// Made and destroyed by PsScheduleEntry::openEditor around one modal run.
// Its views belong to it; slot and window belong to the schedule window.
#pragma once
#include <cstdint>

#include "psctl/weektimecontrols.h"
#include "tv/tdialog.h"

class AbusedPsWindow;
class PsScheduleEntry;
class TInputLine;

class PsEditDialog : public TDialog {
public:
    static constexpr ushort textHistoryId = 100;

    PsEditDialog(PsScheduleEntry* aSlot, AbusedPsWindow* aWindow);
    void handleEvent(TEvent& event) override;

    AbusedPsWindow* window;
    std::uint16_t inserted = 0;
    TInputLine* textInput;
    PsScheduleEntry* slot;
    WeekTimeControls start;
    WeekTimeControls end;

private:
    void store();
    void insertText();
};

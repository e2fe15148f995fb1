// PsEditDialog: "Scrollable PS editing", the modal editor of one schedule
// slot: its text (up to 43 characters, with a ruler marking the 8-character
// pieces the coder shows and a history list) and its window of the week.
//
// - "Store" (also Enter): ends the run with cmOK, only when every input
//   holds a number (the run's own check, valid); with an input that does
//   not parse the dialog stays open. The caller then takes text(), from()
//   and until() into the slot.
// - "Insert": sends the text to the coder at once, as a list of one text,
//   and holds the schedule so that the next tick does not replace it while
//   the dialog is open; the slot is not changed.
// - "Cancel" (also Esc): the slot keeps its data; after an Insert the
//   schedule resumes with a forced send.
//
// The dialog knows the slot only by the values it is given: the slot's
// entry (PsScheduleEntry::openEditor) makes it, runs it and destroys it.
// Its views belong to it; the schedule window, which gets cmScheduleHold
// and cmScheduleResume, is not owned and outlives it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "psctl/scheduleformat.h"
#include "psctl/weektimecontrols.h"
#include "tv/tdialog.h"

class TInputLine;

class PsEditDialog : public TDialog {
public:
    static constexpr ushort textHistoryId = 100;
    static constexpr std::size_t textSize = psTextLength + 1;

    // aText: NUL-terminated, at most psTextLength characters shown; aFrom,
    // aUntil: week times.
    PsEditDialog(const char* aText, std::int32_t aFrom, std::int32_t aUntil, TView* scheduleWindow);
    void handleEvent(TEvent& event) override;

    // What the inputs hold, after a run that ended in cmOK. getText copies
    // textSize bytes, the last one a NUL.
    void getText(char* text);
    std::int32_t from() const { return start.get(); }
    std::int32_t until() const { return end.get(); }

    TView* window;
    std::uint16_t inserted = 0;
    TInputLine* textInput;
    WeekTimeControls start;
    WeekTimeControls end;

private:
    void insertText();
};

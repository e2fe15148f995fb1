// PsScheduleEntry: one slot of the PS schedule, and its line in the Abused
// PS window: a text and the window of the week in which it is on the air.
//
// The line reads "Mon 08:00 to Mon 10:00 │ GOOD MORNING" (the start, the
// end, a vertical bar, the text); showLine() writes it after every load and
// store. A selected line is drawn in the dialog's selected cluster colour.
// A click on the line, or Enter while it has the focus, opens the editor
// (PsEditDialog) for the slot; the event is then used up. A Store in the
// editor changes the slot, redraws its line and tells the owner
// cmScheduleResume.
//
// Belongs to the Abused PS window (its owner), which it hands to the editor.
#pragma once
#include <cstdint>

#include "psctl/scheduleformat.h"
#include "views/textoutview.h"

class PsEditDialog;

class PsScheduleEntry : public TextOutView {
public:
    static constexpr std::size_t textSize = psTextLength + 1;
    static constexpr ushort normalColor = 16;
    static constexpr ushort selectedColor = 17;

    PsScheduleEntry(short x, short y);
    ~PsScheduleEntry() override;

    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;

    void showLine();
    void openEditor();

    char text[textSize] = {};  // empty: a free slot, never sent
    std::int32_t from = 0;     // week time at which the text starts to go out
    std::int32_t until = 0;    // week time at which it stops
    std::uint16_t active = 0;  // 1 while the text is in the list last built

private:
    void store(PsEditDialog& editor);
};

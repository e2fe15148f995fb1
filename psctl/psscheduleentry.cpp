#include "psctl/psscheduleentry.h"

#include "psctl/commands.h"
#include "psctl/pseditdialog.h"
#include "psctl/weektime.h"
#include "tv/tdesktop.h"
#include "tv/tprogram.h"

PsScheduleEntry::PsScheduleEntry(short x, short y) : TextOutView(x, y, 70, normalColor)
{
    options |= ofSelectable;
}

PsScheduleEntry::~PsScheduleEntry() = default;

void PsScheduleEntry::showLine()
{
    putWeekTime(*this, from) << " to ";
    putWeekTime(*this, until) << " \xB3 " << text;
    update();
}

void PsScheduleEntry::setState(ushort aState, Boolean enable)
{
    if (aState & sfSelected)
        color = enable ? selectedColor : normalColor;
    TextOutView::setState(aState, enable);
    if (aState & sfSelected)
        drawView();
}

void PsScheduleEntry::handleEvent(TEvent& event)
{
    // The base may use up the click that selects the line: look at a copy.
    const TEvent seen = event;
    TextOutView::handleEvent(event);
    const bool opens = seen.what == evMouseDown ||
                       (seen.what == evKeyDown && seen.keyDown.charScan.charCode == '\r');
    if (!opens)
        return;
    openEditor();
    // Used up: Enter must not go on to the window as its default action.
    clearEvent(event);
}

void PsScheduleEntry::openEditor()
{
    PsEditDialog* d = new PsEditDialog(text, from, until, owner);
    if (TProgram::deskTop->execView(d) == cmOK)
        store(*d);
    delete d;
}

// The slot takes what the editor holds, its line is redrawn, and its window
// resumes the schedule with a forced send at the next tick.
void PsScheduleEntry::store(PsEditDialog& editor)
{
    editor.getText(text);
    active = 0;
    from = editor.from();
    until = editor.until();
    showLine();
    message(owner, evCommand, cmScheduleResume, nullptr);
}

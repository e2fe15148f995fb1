// AfEditWindow: the small window "Alternate Frequency" through which the
// operator edits an AfListView's codes without leaving the list.
//
// Its list inserts it into the list's dialog while the list is selected and
// takes it out when the list loses the selection. It pre-processes the
// dialog's keys and commands, so it sees them before the list: its buttons
// take their Alt hot keys and, when the entry leaves a letter alone, their
// plain letters; the entry takes digits and editing keys; Enter presses
// "~I~nsert", the default button; Esc moves the dialog's selection on (and so
// takes the editor away). Tab and Shift-Tab are the dialog's: they move its
// selection as anywhere else in it. Everything else (Up, Down, the page
// keys) reaches the list, which offers each newly focused code here.
//
// It carries sfSelected for good, so that a click on it never takes the
// selection from the list; its buttons do not take its focus either, so that
// the entry stays its current view and typed digits always reach it, after
// a click on a button as after anything else.
//
// Insert, Replace and Delete go to the list as commands delivered straight
// to the dialog (with the code on offer), which hands them to its focused
// view, the list; `pending` keeps the editor from taking its own forwarded
// command a second time on the way. An LF/MF frequency typed in kHz goes in
// after an LF/MF code: Insert puts in both (only the frequency where the
// code before is one already), Replace takes it only where the code before
// is LF/MF; a VHF frequency typed in MHz never goes in after LF/MF. What
// cannot go in is said on the status line.
//
// cmAfInsert and cmAfReplace are disabled while no code is on offer; the
// window disables only what was enabled and enables again only what it
// disabled itself (disabled), so that it never undoes the list's own
// disabling. The list keeps `disabled` honest when its own state changes.
// The buttons follow every change at once (showCommands), not only at the
// next idle pass, so that keys typed ahead find them in the right state.
//
// No data record (dataSize 0); colours straight from the dialog's palette.
// Ownership: while inserted it belongs to the dialog, otherwise to its list
// (see AfListView); each tells the other when it goes.
#pragma once
#include <cstdint>

#include "rdsctl/afeditcommands.h"
#include "tv/twindow.h"

class AfCodeInputLine;
class AfListView;

class AfEditWindow : public TWindow {
public:
    AfEditWindow(short x, short y);
    ~AfEditWindow() override;

    void draw() override;
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void eventError(TEvent& event) override;

    std::int16_t entered = -1;  // the code on offer, 0..255, or -1 for none
    std::int16_t context = -1;  // the code before the focused item, for the Hz text
    std::int16_t enteredKind = afKeepContext;  // afVhfEntry or afLfMfEntry for a frequency typed
    ushort pending = 0;         // the command being forwarded to the owner, or 0
    TCommandSet disabled;       // of cmAfInsert and cmAfReplace, those this window disabled

    AfCodeInputLine* entry = nullptr;
    AfListView* list = nullptr;  // the list it edits; cleared by the list when it goes

    // Bring the buttons' gray state up to the command set now.
    void showCommands();

private:
    void forward(ushort command, std::int16_t code);
    void insertOrReplace(ushort command);
    void takeCode(std::int32_t info);
};

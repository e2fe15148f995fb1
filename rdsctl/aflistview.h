// AfListView: a list of up to 1024 AF codes in columns, shown in one of four
// display modes (writeAfCode), with an optional AfEditWindow through which
// the operator edits it; CoderAfListView: the read-only list of what the
// coder reported.
//
// While the list holds fewer than 1024 codes its last item is an empty slot,
// where "~I~nsert" appends; a full list has none. Every move of the focus
// offers the focused code to the editor (offerItem). The editor is inserted
// into the list's owner, in front, whenever the list gains the selection,
// and taken out when it loses it; each time it comes it is made as active as
// the dialog, its buttons are told the command set (cmCommandSetChanged: a
// view outside the tree hears no broadcasts), and the editing commands are
// derived afresh from the list (updateCommands).
//
// Editing commands, in the global command set, derived from the list and
// the code on offer: cmAfDelete while the focus lies on a code; cmAfReplace
// while it does and a code is on offer; cmAfInsert while the list has room
// and a code is on offer. They are derived again on every change of the list
// and on every cmCommandSetChanged, so a modal run that puts back an older
// command set (a menu, the About box) never leaves them stale.
//
// setData with a list equal to the one held changes and redraws nothing: the
// coder may report the same 1024 codes again and again.
//
// Ownership: the list creates its editor and keeps the only pointer. While
// the editor is inserted it is the owner's subview and goes with it (its
// destructor clears `editor`); otherwise the list's destructor destroys it.
#pragma once
#include <cstdint>

#include "rdsctl/afeditcommands.h"
#include "link/aflistdata.h"
#include "tv/tlistviewer.h"

class AfEditWindow;

class AfListView : public TListViewer {
public:
    // The scroll bar is the item bar (it may lie horizontally); it belongs to
    // the owner. With an editor, the list's commands start disabled.
    AfListView(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar, bool withEditor);
    ~AfListView() override;

    ushort dataSize() override;          // sizeof(AfListData)
    void getData(void* rec) override;    // an AfListData: count and the first count codes
    void setData(void* rec) override;    // an AfListData; a count above 1024 is taken as 1024
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;
    void focusItem(short item) override;
    void getText(char* dest, short item, short maxLen) override;

    // The editing commands and the editor's disabled set, from the list's
    // state and the code on offer; nothing without an editor.
    void updateCommands();

    std::uint16_t count = 0;
    std::uint8_t codes[AfListData::capacity];
    std::uint16_t mode = cmShowCode;
    AfEditWindow* editor = nullptr;

private:
    void insertCode(std::uint8_t code);
    void replaceCode(std::uint8_t code);
    void deleteCode();
};

// Offers list's item index to window: its code with the code before it as
// context, or none for the empty slot with the last code as context (what is
// typed there goes in after it). Nothing when window is null.
void offerItem(AfListView* list, AfEditWindow* window, short index);

class CoderAfListView : public AfListView {
public:
    CoderAfListView(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar);

    // Display-mode commands as AfListView; everything else as TListViewer:
    // it scrolls and moves its focus but never edits.
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;
    void focusItem(short item) override;
    // Every part of the list in the dialog's colour 30, the read-outs' colour.
    TPalette& getPalette() const override;
};

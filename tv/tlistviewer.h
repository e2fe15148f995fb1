// TListViewer: the base of lists. Shows range items, asked for with getText,
// in numCols columns (items run down a column, then on to the next); columns
// are size.x / numCols + 1 wide and divided by a vertical line (0xB3). The bar
// marks the focused item; topItem is the first item shown.
//
// The optional vertical (item) scroll bar follows the focus: focusItem sets the
// bar's value, and the bar's cmScrollBarChanged broadcast brings the list back
// through focusItemNum to focusItem, so an override of focusItem runs twice for
// a move (inner call first). The bar may be laid out horizontally; with more
// than one column it steps by a column (size.y) and pages by a screenful. The
// optional horizontal scroll bar shifts the texts (indent) and makes getText be
// asked for colWidth + indent characters. Both bars are shown only while the
// list is active and visible.
//
// Keys: Up/Down, Left/Right (between columns), PgUp/PgDn, Home/End (first/last
// item shown), Ctrl-PgUp/PgDn (first/last item); Space selects the focused
// item. Mouse: a click focuses, a drag moves the focus, a double click selects.
// selectItem broadcasts cmListItemSelected to the owner. setRange clamps focused.
//
// The scroll bars belong to the owner (insert them yourself); the list only
// keeps pointers, cleared on shutDown. No data record (dataSize 0).
#pragma once
#include "tv/tview.h"

class TScrollBar;

class TListViewer : public TView {
public:
    TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    void draw() override;
    virtual void focusItem(short item);
    TPalette& getPalette() const override;
    // The text of item, at most maxLen characters and a NUL into dest.
    virtual void getText(char* dest, short item, short maxLen);
    virtual Boolean isSelected(short item);
    void handleEvent(TEvent& event) override;
    virtual void selectItem(short item);
    void setRange(short aRange);
    void setState(ushort aState, Boolean enable) override;
    virtual void focusItemNum(short item);
    void shutDown() override;

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    short numCols;
    short topItem = 0;
    short focused = 0;
    short range = 0;

private:
    void showSBar(TScrollBar* bar);
    short itemAt(TPoint local) const;
};

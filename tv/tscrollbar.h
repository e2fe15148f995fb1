// TScrollBar: a horizontal (height 1) or vertical (width 1) bar with arrows at
// its ends and a thumb showing value within minVal..maxVal.
//
// Every change of value broadcasts cmScrollBarChanged to the owner with the bar
// as info; a mouse-down on the bar first broadcasts cmScrollBarClicked. The
// mouse steps by arStep on the arrows (repeating while held), by pgStep on the
// page areas, and drags the thumb. Turbo Vision's bars are not selectable: a bar
// takes keys only as a post-process view (TWindow::standardScrollBar with
// sbHandleKeyboard); horizontal: Left/Right, Ctrl-Left/Right (pages),
// Home/End; vertical: Up/Down, PgUp/PgDn, Ctrl-PgUp/PgDn (ends).
// setParams keeps maxVal >= minVal and value inside the range. No data record.
#pragma once
#include "tv/tview.h"

// Parts of a scroll bar (getPartCode), and the options of standardScrollBar.
enum : short {
    sbLeftArrow = 0, sbRightArrow = 1, sbPageLeft = 2, sbPageRight = 3,
    sbUpArrow = 4, sbDownArrow = 5, sbPageUp = 6, sbPageDown = 7, sbIndicator = 8,
};
enum : ushort { sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002 };

class TScrollBar : public TView {
public:
    explicit TScrollBar(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual void scrollDraw();
    virtual int scrollStep(int part);
    void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void setRange(int aMin, int aMax);
    void setStep(int aPgStep, int aArStep);
    void setValue(int aValue);

    void drawPos(int pos);
    int getPos();
    int getSize();
    // The part under a local point, -1 outside the bar.
    int getPartCode(TPoint mouse);

    int value = 0;
    uchar chars[5];  // arrow back, arrow forward, page area, thumb, empty bar
    int minVal = 0;
    int maxVal = 0;
    int pgStep = 1;
    int arStep = 1;

private:
    Boolean vertical() const { return size.x == 1; }
};

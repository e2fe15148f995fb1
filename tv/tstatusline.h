// TStatusItem, TStatusDef and TStatusLine: the bottom line with its command
// keys (" ~Alt-X~ Exit ") and the hint of the current help context.
//
//   new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
//                        *new TStatusItem(nullptr, kbF10, cmMenu) +
//                        *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit));
//
// The status line is a pre-process view, and the application also hands it
// every key inside getEvent, before the modal view sees it: an item's key
// becomes the item's command in place, so Alt-X works in every dialog. An
// item without text is not drawn but its key still acts (F10 above).
//
// Ownership: the status line owns the definitions and items it is given and
// copies of the items' texts; it deletes them with itself.
#pragma once
#include "tv/tview.h"

#ifndef cpStatusLine
#define cpStatusLine "\x02\x03\x04\x05\x06\x07"
#endif

class TStatusItem {
public:
    TStatusItem(const char* aText, ushort key, ushort cmd, TStatusItem* aNext = nullptr);
    ~TStatusItem();
    TStatusItem(const TStatusItem&) = delete;
    TStatusItem& operator=(const TStatusItem&) = delete;

    TStatusItem* next;
    const char* text;   // "~"-marked; null: not drawn, key still acts
    ushort keyCode;
    ushort command;
};

// The items shown while the help context lies in [min, max].
class TStatusDef {
public:
    TStatusDef(ushort aMin, ushort aMax, TStatusItem* someItems = nullptr, TStatusDef* aNext = nullptr)
        : next(aNext), min(aMin), max(aMax), items(someItems) {}
    TStatusDef(const TStatusDef&) = delete;
    TStatusDef& operator=(const TStatusDef&) = delete;

    TStatusDef* next;
    ushort min;
    ushort max;
    TStatusItem* items;
};

// Adds s2 to the items of the last definition in s1's chain; returns s1.
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2);
// Appends s2 to s1's chain of definitions; returns s1.
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2);

class TStatusLine : public TView {
public:
    TStatusLine(const TRect& bounds, TStatusDef& aDefs);
    ~TStatusLine() override;

    void draw() override;
    TPalette& getPalette() const override;
    // Keys: an enabled item's key turns into its command in place (not
    // cleared, so it travels on to the modal view). Mouse: the item under
    // the release fires through putEvent. cmCommandSetChanged redraws.
    void handleEvent(TEvent& event) override;
    // The one-line hint for a help context; "" here. Shown after a 0xB3 bar.
    virtual const char* hint(ushort aHelpCtx);
    // Picks the definition for the top view's help context (the focused
    // chain's, falling back to the owners') and redraws when it changed.
    // Called from TProgram::idle.
    void update();

protected:
    TStatusItem* items = nullptr;   // the current definition's items
    TStatusDef* defs = nullptr;

private:
    void drawSelect(TStatusItem* selected);
    void findItems();
    TStatusItem* itemMouseIsIn(TPoint mouse);
};

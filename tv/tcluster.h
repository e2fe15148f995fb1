// TSItem, TCluster: the base of check boxes and radio buttons.
//
// A cluster shows items (each a "~"-marked text, empty allowed) in columns: the
// items run down a column of the view's height, then on to the next column;
// each column is as wide as its widest text plus the marker (six cells).
// value is the cluster's 16-bit data record (dataSize 2); sel is the item under
// the cursor. Keys: Up/Down (Ctrl-E/X) and Left/Right (Ctrl-S/D, across columns)
// move sel while the cluster is focused (movedTo follows), Space presses sel,
// Alt + an item's hot letter anywhere in the window and the plain letter when
// the cluster is focused or in post-process focus the cluster and press the
// item; a click on an item selects and presses it. Items can be disabled
// through enableMask (bit i for item i; items above 31 are always enabled).
//
// Owns its item texts. The TSItem chain handed to the constructor is consumed
// (deleted) by it, as Turbo Vision's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "tv/tview.h"

// A singly linked list of strings: new TSItem("A", new TSItem("B", nullptr)).
class TSItem {
public:
    TSItem(const char* aValue, TSItem* aNext) : value(aValue != nullptr ? aValue : ""), next(aNext) {}
    std::string value;
    TSItem* next;
};

class TCluster : public TView {
public:
    TCluster(const TRect& bounds, TSItem* aStrings);

    ushort dataSize() override;
    void drawBox(const char* icon, char marker);
    void getData(void* rec) override;
    ushort getHelpCtx() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual Boolean mark(int item);
    virtual uchar multiMark(int item);
    virtual void press(int item);
    virtual void movedTo(int item);
    void setData(void* rec) override;
    void setState(ushort aState, Boolean enable) override;
    void setButtonState(std::uint32_t aMask, Boolean enable);
    Boolean buttonState(int item) const;

    int count() const { return static_cast<int>(strings.size()); }
    // Layout: the item's left column and row, and the item at a local point (-1: none).
    int column(int item) const;
    int row(int item) const;
    int findSel(TPoint p) const;

    ushort value = 0;
    int sel = 0;
    std::uint32_t enableMask = 0xFFFFFFFFu;
    std::vector<std::string> strings;

private:
    int rows() const { return size.y > 0 ? size.y : 1; }
    void moveSel(int s);
};

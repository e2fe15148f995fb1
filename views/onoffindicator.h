// OnOffIndicator: a column of short state texts, one per row: "On ", "Off",
// or "***" until the coder has reported the state.
//
// A window shows a reported state with show(i, on), which redraws only what
// changed; rows[i] may also be set directly (then drawView()). Each row is painted over the view's whole
// width (the text, then blanks), so a shorter text never leaves part of a
// longer one behind. A null entry shows as blanks.
//
// Owns its rows table (count entries, all starsText at construction); the
// three texts are constants shared by every indicator. Belongs to the group
// it is inserted into. A reported state is a read-back: it turns the gray
// of views/readback.h while the coder is silent and after, until the next
// show().
#pragma once
#include <memory>

#include "tv/tview.h"
#include "views/readback.h"

class OnOffIndicator : public TView {
public:
    OnOffIndicator(short x, short y, short count, short width, ushort color);
    ~OnOffIndicator() override;

    void draw() override;
    // Row i shows "On " or "Off" as reported.
    void show(int i, bool on);

    const char* onText;      // "On "
    const char* offText;     // "Off"
    const char* starsText;   // "***"
    std::unique_ptr<const char*[]> rows;
    short width;
    short count;
    ushort color;   // palette index; its low byte is used

private:
    ReadbackMark mark_;
    bool shownConfirmed_ = true;
};

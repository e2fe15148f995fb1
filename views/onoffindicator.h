// OnOffIndicator: a column of short state texts, one per row: "On ", "Off",
// or "***" until the coder has reported the state.
//
// A window changes row i by storing onText, offText or starsText into
// rows[i] and calling drawView(). Each row is painted over the view's whole
// width (the text, then blanks), so a shorter text never leaves part of a
// longer one behind. A null entry shows as blanks.
//
// Owns its rows table (count entries, all starsText at construction); the
// three texts are constants shared by every indicator. Belongs to the group
// it is inserted into.
#pragma once
#include <memory>

#include "tv/tview.h"

class OnOffIndicator : public TView {
public:
    OnOffIndicator(short x, short y, short count, short width, ushort color);
    ~OnOffIndicator() override;

    void draw() override;

    const char* onText;      // "On "
    const char* offText;     // "Off"
    const char* starsText;   // "***"
    std::unique_ptr<const char*[]> rows;
    short width;
    short count;
    ushort color;   // palette index; its low byte is used
};

// TStaticText: fixed text in a dialog. Lines break at line feeds and, on word
// boundaries, at the view's width; a line that starts with character 3 is
// centred (and so are its wrapped continuations, up to the next line feed).
// Rows below the text are blank. Owns a copy of its text; no data record.
#pragma once
#include <string>
#include "tv/tview.h"

class TStaticText : public TView {
public:
    TStaticText(const TRect& bounds, const char* aText);

    void draw() override;
    TPalette& getPalette() const override;
    // The text shown; at most maxLen - 1 characters and a NUL go into s.
    virtual void getText(char* s, int maxLen = 256);

protected:
    std::string text;
};

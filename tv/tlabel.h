// TLabel: the caption of a control (its link). Its hot letter focuses the link:
// Alt + the letter anywhere in the window (pre-process), the plain letter when
// no focused view took it (post-process); a click on the label does the same.
// The label shows highlighted while its link has the focus: it follows the
// cmReceivedFocus / cmReleasedFocus broadcasts, so its event mask adds broadcasts.
//
// Owns a copy of its text; the link belongs to the owner (it may be null, and
// must outlive the label's use of it, as Turbo Vision's). No data record.
#pragma once
#include "tv/tstatictext.h"

class TLabel : public TStaticText {
public:
    TLabel(const TRect& bounds, const char* aText, TView* aLink);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void shutDown() override;

    TView* link;
    Boolean light = False;

protected:
    void focusLink();
};

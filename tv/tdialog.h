// TDialog: a gray window that ends a modal run on cmOK, cmCancel, cmYes or cmNo.
// Enter broadcasts cmDefault to this dialog only; Esc sends cmCancel.
#pragma once
#include "tv/twindow.h"

class TDialog : public TWindow {
public:
    TDialog(const TRect& bounds, const char* aTitle);
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    Boolean valid(ushort command) override;
};

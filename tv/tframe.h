// TFrame: a window's border with its title, number, close and zoom icons, and
// the lines joined to ofFramed subviews. Dragging it moves or resizes the window.
#pragma once
#include "tv/tview.h"

class TFrame : public TView {
public:
    explicit TFrame(const TRect& bounds);
    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;

private:
    void dragWindow(TEvent& event, uchar mode);
};

// TWindow: a framed, movable group with a title and a number.
//
// A window keeps its shape: its size changes only when it is resized (by the
// operator, zoom, tile), never because its owner changed size. A desktop that
// shrinks with the terminal clips its windows; each moves only as far as it
// must to keep its title line on the desktop (its top row inside and at least
// one column: as far out as a drag may take it), and goes back to where it
// was put when the desktop grows again. The smallest size an operator can
// give a window is 16 x 6, or the size it was built with where that is less.
#pragma once
#include <optional>
#include <string>
#include "tv/tgroup.h"

class TFrame;
class TScrollBar;

class TWindow : public TGroup {
public:
    TWindow(const TRect& bounds, const char* aTitle, short aNumber);
    ~TWindow() override;

    virtual void close();
    TPalette& getPalette() const override;
    virtual const char* getTitle(short maxSize);
    void handleEvent(TEvent& event) override;
    static TFrame* initFrame(TRect r);
    void setState(ushort aState, Boolean enable) override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    void calcBounds(TRect& bounds, TPoint delta) override;
    void changeBounds(const TRect& bounds) override;
    // A scroll bar along the right (sbVertical) or bottom (sbHorizontal) frame
    // edge, inserted into this window; with sbHandleKeyboard it post-processes keys.
    TScrollBar* standardScrollBar(ushort aOptions);
    virtual void zoom();
    void shutDown() override;

    uchar flags = wfMove | wfGrow | wfClose | wfZoom;
    TRect zoomRect;
    short number;
    short palette = wpBlueWindow;
    TFrame* frame = nullptr;
    std::string title;

private:
    TPoint minSize_;        // 16 x 6, or less for a window built smaller
    TPoint pushed_;         // how far a small owner has pushed the window in
    std::optional<TRect> followingOwner_;  // calcBounds' answer, until changeBounds takes it
};

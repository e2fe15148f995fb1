// TWindow: a framed, movable group with a title and a number.
#pragma once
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
};

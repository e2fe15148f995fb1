// TButton: a push button with a "~"-marked title and a shadow.
//
// Presses on: a mouse click released on it (shown pressed while the button is
// held over it), Alt + its hot letter, the plain hot letter in post-process
// (when no focused view took it), Space when focused, and the cmDefault
// broadcast while it is the default button. press() broadcasts cmRecordHistory
// to the owner, then puts its command in the event queue (with bfBroadcast:
// broadcasts it to the owner instead). Grays out while its command is
// disabled (on cmCommandSetChanged). A focused normal button takes the default
// over from the bfDefault button (cmGrabDefault / cmReleaseDefault).
//
// Owns a copy of its title.
#pragma once
#include <string>
#include "tv/tview.h"

class TButton : public TView {
public:
    TButton(const TRect& bounds, const char* aTitle, ushort aCommand, ushort aFlags);

    void draw() override;
    void drawState(Boolean down);
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void makeDefault(Boolean enable);
    virtual void press();
    void setState(ushort aState, Boolean enable) override;

    std::string title;
    ushort command;
    uchar flags;
    Boolean amDefault;
};

// The hot letter of a "~"-marked text, upper case; 0 without one.
char hotKey(const char* s);

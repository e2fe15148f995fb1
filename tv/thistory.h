// THistory, THistoryViewer, THistoryWindow: the history list of an input line.
//
// THistory is the small icon beside its link (a TInputLine). It records the
// link's text in the history list of its id (thistorylist.h) on the
// cmRecordHistory broadcast (every button press) and when the link loses the
// focus (cmReleasedFocus with the link), so its event mask adds broadcasts.
// A click on the icon, or Down on the focused link (the icon post-processes
// keys), records the text and opens a THistoryWindow below the link, modal in
// the owner; choosing an entry (Enter, double click) copies it into the link
// (at most its maxLen characters) and selects all of it; Esc leaves the link
// alone.
//
// THistory owns nothing; the link belongs to the owner and must be in it.
// THistoryWindow owns its viewer and scroll bars (subviews); THistory destroys
// the window after its modal run.
#pragma once
#include "tv/tlistviewer.h"
#include "tv/twindow.h"

class TInputLine;

class THistoryViewer : public TListViewer {
public:
    THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, ushort aHistoryId);

    TPalette& getPalette() const override;
    void getText(char* dest, short item, short maxLen) override;
    void handleEvent(TEvent& event) override;
    int historyWidth();

    ushort historyId;
};

class THistoryWindow : public TWindow {
public:
    THistoryWindow(const TRect& bounds, ushort historyId);

    TPalette& getPalette() const override;
    // The chosen entry, at most maxLen characters and a NUL into dest.
    virtual void getSelection(char* dest, int maxLen);
    virtual THistoryViewer* initViewer(TRect r, ushort historyId);

    THistoryViewer* viewer = nullptr;
};

class THistory : public TView {
public:
    THistory(const TRect& bounds, TInputLine* aLink, ushort aHistoryId);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual THistoryWindow* initHistoryWindow(const TRect& bounds);
    virtual void recordHistory(const char* s);
    void shutDown() override;

    TInputLine* link;
    ushort historyId;
};

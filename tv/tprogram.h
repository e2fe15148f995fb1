// TProgInit, TProgram and TApplication: the application object, its event
// loop, the screen and the three top-level views.
#pragma once
#include "tv/tbackend.h"
#include "tv/tgroup.h"

class TStatusLine;
class TMenuBar;
class TDeskTop;
class TWindow;
class TDialog;

class TProgInit {
public:
    TProgInit(TStatusLine* (*cStatusLine)(TRect),
              TMenuBar* (*cMenuBar)(TRect),
              TDeskTop* (*cDeskTop)(TRect));
protected:
    TStatusLine* (*createStatusLine)(TRect);
    TMenuBar* (*createMenuBar)(TRect);
    TDeskTop* (*createDeskTop)(TRect);
};

class TProgram : public TGroup, public virtual TProgInit {
public:
    TProgram();
    ~TProgram() override;  // destroys the views, clears application, closes the screen

    virtual Boolean canMoveFocus();
    virtual ushort executeDialog(TDialog* d, void* data = nullptr);
    // Commands nobody took. cmQuit during a modal run ends that run (cmCancel)
    // and comes back for the next one out, so Alt-X quits from any dialog;
    // cmMenu opens the menu bar from inside a modal run. A key nobody took,
    // and cmCharNotInCodePage, are broadcast as cmNotTaken.
    void eventError(TEvent& event) override;
    // The next event: the pending one, else the backend's. With neither: idle(),
    // one flush of the screen, and a sleep in the backend until input, the
    // hook's descriptor or deadline, at most maxIdleSleepMs. Key presses and
    // mouse presses on the status line pass the status line first.
    // After a termination signal: cmCancel to each modal view, then cmQuit.
    void getEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual void idle();
    virtual void initScreen();
    virtual void outOfMemory();
    void putEvent(TEvent& event) override;
    virtual void run();
    virtual TWindow* insertWindow(TWindow* w);
    void setScreenMode(ushort mode);
    TView* validView(TView* p);
    void shutDown() override;

    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    // What the idle loop may sleep on besides the terminal (the serial line);
    // set by the platform layer. Null: the terminal and the cap only.
    static TIdleWait (*idleWaitHook)();
    // The longest sleep without input: whatever needs the loop sooner names
    // its deadline through the hook, so this only bounds the unforeseen.
    static constexpr int maxIdleSleepMs = 1000;

    static TProgram* application;
    static TStatusLine* statusLine;
    static TMenuBar* menuBar;
    static TDeskTop* deskTop;
    static short appPalette;

protected:
    static TEvent pending;

private:
    static const TPoint minLayout;  // the smallest bounds the application lays out for
    static TRect openScreen();
    void checkScreenSize();
};

class TApplication : public TProgram {
public:
    TApplication();
    ~TApplication() override;
    virtual void suspend();
    virtual void resume();
    virtual void cascade();
    virtual void tile();
    virtual TRect getTileRect();
    void handleEvent(TEvent& event) override;
};

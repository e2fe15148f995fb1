// TView: the base of everything drawn on the screen.
//
// A view owns nothing but itself; it belongs to the group it is inserted into,
// which destroys it. Coordinates in bounds are relative to the owner.
#pragma once
#include "tv/tcommandset.h"
#include "tv/tconsts.h"
#include "tv/tdrawbuffer.h"
#include "tv/tevent.h"
#include "tv/tobjects.h"
#include "tv/tpalette.h"

class TGroup;

class TView {
public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Geometry
    virtual void sizeLimits(TPoint& min, TPoint& max);
    TRect getBounds() const;
    TRect getExtent() const;
    TRect getClipRect() const;
    Boolean mouseInView(TPoint mouse);
    Boolean containsMouse(TEvent& event);
    void locate(TRect& bounds);
    virtual void dragView(TEvent& event, uchar mode, TRect& limits, TPoint minSize, TPoint maxSize);
    virtual void calcBounds(TRect& bounds, TPoint delta);
    virtual void changeBounds(const TRect& bounds);
    void growTo(int x, int y);
    void moveTo(int x, int y);
    void setBounds(const TRect& bounds);

    virtual ushort getHelpCtx();
    virtual Boolean valid(ushort command);

    // Drawing
    void hide();
    void show();
    virtual void draw();
    void drawView();
    Boolean exposed();
    Boolean focus();
    void hideCursor();
    void showCursor();
    void blockCursor();
    void normalCursor();
    virtual void resetCursor();
    void setCursor(int x, int y);
    void drawCursor();

    // Data records
    virtual ushort dataSize();
    virtual void getData(void* rec);
    virtual void setData(void* rec);

    virtual void awaken();

    // Events
    void clearEvent(TEvent& event);
    Boolean eventAvail();
    virtual void getEvent(TEvent& event);
    virtual void handleEvent(TEvent& event);
    virtual void putEvent(TEvent& event);
    void keyEvent(TEvent& event);
    Boolean mouseEvent(TEvent& event, ushort mask);

    // Commands: the application-wide set of enabled commands.
    static Boolean commandEnabled(ushort command);
    static void disableCommands(TCommandSet& commands);
    static void enableCommands(TCommandSet& commands);
    static void disableCommand(ushort command);
    static void enableCommand(ushort command);
    static void getCommands(TCommandSet& commands);
    static void setCommands(TCommandSet& commands);
    static void setCmdState(TCommandSet& commands, Boolean enable);

    virtual void endModal(ushort command);
    virtual ushort execute();

    // Colours
    ushort getColor(ushort color);
    virtual TPalette& getPalette() const;
    uchar mapColor(uchar color);

    // State
    Boolean getState(ushort aState) const;
    void select();
    virtual void setState(ushort aState, Boolean enable);

    TPoint makeGlobal(TPoint source);
    TPoint makeLocal(TPoint source);

    // Z order among the owner's subviews
    TView* nextView();
    TView* prevView();
    TView* prev();
    void makeFirst();
    void putInFrontOf(TView* target);
    TView* TopView();

    // Output, in local coordinates, clipped to what is visible.
    void writeBuf(short x, short y, short w, short h, const void* buf);  // TScreenCell cells
    void writeBuf(short x, short y, short w, short h, const TDrawBuffer& b);
    void writeChar(short x, short y, char c, uchar color, short count);
    void writeLine(short x, short y, short w, short h, const void* buf);
    void writeLine(short x, short y, short w, short h, const TDrawBuffer& b);
    void writeStr(short x, short y, const char* str, uchar color);

    // Hides the view and takes it out of its owner. A group calls it on each
    // subview just before deleting it; overrides drop pointers to other views
    // there and pass on.
    virtual void shutDown();

    TView* next = nullptr;   // next subview in the owner's circular list
    TPoint size;
    ushort options = 0;
    ushort eventMask = evMouseDown | evKeyDown | evCommand;
    ushort state = sfVisible;
    TPoint origin;
    TPoint cursor;
    uchar growMode = 0;
    uchar dragMode = dmLimitLoY;
    ushort helpCtx = hcNoContext;
    TGroup* owner = nullptr;

    // Whether the cell (x, y) of this view reaches the screen: inside this view
    // and every owner, not covered by a view in front, and the chain of owners
    // visible up to the application.
    Boolean cellVisible(int x, int y) const;

    static Boolean commandSetChanged;
    static TCommandSet curCommandSet;
    static uchar errorAttr;   // attribute of a colour index that no palette covers
    static TView* theTopView; // the view execView runs, while it runs
};

// Send a message to receiver synchronously; returns the info pointer when the
// receiver cleared the event (it handled it), else null. A null receiver is ignored.
void* message(TView* receiver, ushort what, ushort command, void* infoPtr);

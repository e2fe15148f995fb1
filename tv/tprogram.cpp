// TProgInit, TProgram and TApplication.
#include "tv/tprogram.h"

#include <algorithm>
#include <clocale>

#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tkeys.h"
#include "tv/tmenubar.h"
#include "tv/tscreen.h"
#include "tv/tsignals.h"
#include "tv/tstatusline.h"

TProgInit::TProgInit(TStatusLine* (*cStatusLine)(TRect), TMenuBar* (*cMenuBar)(TRect), TDeskTop* (*cDeskTop)(TRect))
    : createStatusLine(cStatusLine), createMenuBar(cMenuBar), createDeskTop(cDeskTop)
{
}

TIdleWait (*TProgram::idleWaitHook)() = nullptr;
TProgram* TProgram::application = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
short TProgram::appPalette = apColor;
TEvent TProgram::pending;

const TPoint TProgram::minLayout{1, 3};

TRect TProgram::openScreen()
{
    // Characters only: numbers keep the C locale's format, dates stay English.
    std::setlocale(LC_CTYPE, "");
    // Before the backend, so that it finds our handlers in place.
    TSignals::install();
    TScreen::open();
    return TRect(0, 0, std::max(TScreen::size.x, minLayout.x), std::max(TScreen::size.y, minLayout.y));
}

TProgram::TProgram()
    : TProgInit(&TProgram::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop), TGroup(openScreen())
{
    application = this;
    pending.what = evNothing;
    initScreen();
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
    if (createDeskTop != nullptr && (deskTop = createDeskTop(getExtent())) != nullptr)
        insert(deskTop);
    if (createStatusLine != nullptr && (statusLine = createStatusLine(getExtent())) != nullptr) {
        static_cast<TView*>(statusLine)->growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        insert(statusLine);
    }
    if (createMenuBar != nullptr && (menuBar = createMenuBar(getExtent())) != nullptr) {
        static_cast<TView*>(menuBar)->growMode = gfGrowHiX;
        insert(menuBar);
    }
    drawView();
}

TProgram::~TProgram()
{
    // The views go while the application still stands: their destructors may
    // still send it messages (a window that saves its file, say).
    destroySubviews();
    statusLine = nullptr;
    menuBar = nullptr;
    deskTop = nullptr;
    application = nullptr;
    theTopView = nullptr;
    pending.what = evNothing;
    TScreen::close();
}

Boolean TProgram::canMoveFocus()
{
    return deskTop == nullptr || deskTop->valid(cmReleasedFocus);
}

ushort TProgram::executeDialog(TDialog* d, void* data)
{
    ushort c = cmCancel;
    if (validView(d) != nullptr) {
        if (data != nullptr)
            d->setData(data);
        c = deskTop != nullptr ? deskTop->execView(d) : execView(d);
        if (c != cmCancel && data != nullptr)
            d->getData(data);
        delete d;
    }
    return c;
}

void TProgram::eventError(TEvent& event)
{
    // Whatever the modal view left: the views that explain refusals hear of it.
    if (event.what == evKeyDown || (event.what == evCommand && event.message.command == cmCharNotInCodePage)) {
        message(this, evBroadcast, cmNotTaken, &event);
        return;
    }
    if (event.what != evCommand)
        return;
    TView* top = TopView();
    if (event.message.command == cmQuit && top != nullptr && top != this) {
        // A modal view that refuses to be cancelled keeps running; the quit is
        // dropped rather than bounced between the two for ever.
        if (top->valid(cmCancel)) {
            top->endModal(cmCancel);
            putEvent(event);
        }
        clearEvent(event);
    }
    // Anything else a modal view leaves unhandled is dropped, F10's cmMenu
    // included: the menu bar opens only from the desktop, so no menu command
    // can land in a dialog that would not understand it.
}

void TProgram::checkScreenSize()
{
    if (!TScreen::backend)
        return;
    TPoint s = TScreen::backend->size();
    s.x = std::max(s.x, 1);
    s.y = std::max(s.y, 1);
    if (s == TScreen::size)
        return;
    TScreen::resize(s);
    // The views keep at least one desktop row between menu bar and status
    // line: squeezing them further would clamp their sizes, and the grow modes
    // could not bring the layout back when the terminal grows again. What
    // does not fit on a tiny terminal is clipped.
    TRect r(0, 0, std::max(s.x, minLayout.x), std::max(s.y, minLayout.y));
    changeBounds(r);
    drawView();
}

namespace {

Boolean viewHasMouse(TView* p, void* e)
{
    return p->containsMouse(*static_cast<TEvent*>(e));
}

}  // namespace

void TProgram::getEvent(TEvent& event)
{
    if (TSignals::pending()) {
        // Unwind: every modal view ends with cmCancel, then run ends with cmQuit.
        // The command also makes menus and tracking loops let go.
        TView* top = TopView();
        event.what = evCommand;
        event.message.infoPtr = nullptr;
        if (top != nullptr && top != this) {
            top->endModal(cmCancel);
            event.message.command = cmCancel;
        } else {
            event.message.command = cmQuit;
        }
        return;
    }

    if (pending.what != evNothing) {
        event = pending;
        pending.what = evNothing;
    } else {
        checkScreenSize();
        if (!TScreen::backend || !TScreen::backend->getEvent(event)) {
            event.what = evNothing;
            idle();
            TScreen::cursorVisible = false;
            resetCursor();
            TScreen::flush();
            if (TScreen::backend)
                TScreen::backend->wait(idleWaitHook != nullptr ? idleWaitHook() : TIdleWait{}, maxIdleSleepMs);
        }
    }

    if (statusLine != nullptr) {
        TView* sl = statusLine;
        if ((event.what & evKeyDown) ||
            ((event.what & evMouseDown) && firstThat(viewHasMouse, &event) == sl))
            sl->handleEvent(event);
    }
}

TPalette& TProgram::getPalette() const
{
    static TPalette color(cpAppColor, sizeof(cpAppColor) - 1);
    return color;
}

void TProgram::handleEvent(TEvent& event)
{
    if (event.what == evKeyDown) {
        char c = getAltChar(event.keyDown.keyCode);
        if (c >= '1' && c <= '9') {
            if (canMoveFocus()) {
                if (message(deskTop, evBroadcast, cmSelectWindowNum,
                            reinterpret_cast<void*>(static_cast<std::intptr_t>(c - '0'))) != nullptr)
                    clearEvent(event);
            } else {
                clearEvent(event);
            }
        }
    }
    TGroup::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

void TProgram::idle()
{
    if (statusLine != nullptr)
        statusLine->update();
    if (commandSetChanged) {
        commandSetChanged = False;
        message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
}

void TProgram::initScreen() {}

void TProgram::outOfMemory() {}

void TProgram::putEvent(TEvent& event)
{
    pending = event;
}

void TProgram::run()
{
    execute();
}

TWindow* TProgram::insertWindow(TWindow* w)
{
    if (validView(w) == nullptr)
        return nullptr;
    if (canMoveFocus() && deskTop != nullptr) {
        deskTop->insert(w);
        return w;
    }
    delete w;
    return nullptr;
}

void TProgram::setScreenMode(ushort)
{
    drawView();
}

TView* TProgram::validView(TView* p)
{
    if (p == nullptr)
        return nullptr;
    if (!p->valid(cmValid)) {
        delete p;
        return nullptr;
    }
    return p;
}

void TProgram::shutDown()
{
    statusLine = nullptr;
    menuBar = nullptr;
    deskTop = nullptr;
    TGroup::shutDown();
}

TStatusLine* TProgram::initStatusLine(TRect r)
{
    r.a.y = r.b.y - 1;
    return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                  *new TStatusItem(nullptr, kbF10, cmMenu) +
                                  *new TStatusItem(nullptr, kbAltF3, cmClose) +
                                  *new TStatusItem(nullptr, kbF5, cmZoom) +
                                  *new TStatusItem(nullptr, kbCtrlF5, cmResize));
}

TMenuBar* TProgram::initMenuBar(TRect r)
{
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, static_cast<TMenu*>(nullptr));
}

TDeskTop* TProgram::initDeskTop(TRect r)
{
    r.a.y++;
    r.b.y--;
    return new TDeskTop(r);
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication()
    : TProgInit(&TApplication::initStatusLine, &TApplication::initMenuBar, &TApplication::initDeskTop)
{
}

TApplication::~TApplication() = default;

void TApplication::suspend()
{
    if (TScreen::backend)
        TScreen::backend->suspend();
}

void TApplication::resume()
{
    if (TScreen::backend)
        TScreen::backend->resume();
    drawView();
}

void TApplication::cascade()
{
    if (deskTop != nullptr)
        deskTop->cascade(getTileRect());
}

void TApplication::tile()
{
    if (deskTop != nullptr)
        deskTop->tile(getTileRect());
}

TRect TApplication::getTileRect()
{
    return deskTop != nullptr ? deskTop->getExtent() : getExtent();
}

void TApplication::handleEvent(TEvent& event)
{
    TProgram::handleEvent(event);
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmTile:
        tile();
        break;
    case cmCascade:
        cascade();
        break;
    default:
        return;
    }
    clearEvent(event);
}

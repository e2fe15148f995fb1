#include "psctl/pscontrolapp.h"

#include "link/commtask.h"
#include "psctl/abusedpswindow.h"
#include "psctl/codersettingswindow.h"
#include "psctl/commands.h"
#include "psctl/scheduleboxes.h"
#include "psctl/schedulefile.h"
#include "psctl/timetick.h"
#include "psctl/wallclock.h"
#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/tmenubar.h"
#include "tv/twindow.h"
#include "views/aboutbox.h"
#include "views/applicationlink.h"
#include "views/commstatuswindow.h"
#include "views/shellparts.h"
#include "views/textoutview.h"

namespace {

const StatusHint hints[] = {
    {cmShowComm, "RS232 Communication info"},
    {cmShowHardware, "Coder settings"},
    {cmShowSchedule, "Non-EBU PS service names"},
    {hcPhase, "Phase in degrees"},
    {hcAmplitude, "Amplitude in 0.5 mv Vpp units"},
    {hcSystemMenu, "System menu"},
    {hcExit, "Exit to DOS"},
    {cmAbout, "Version & Copyright info"},
    {hcWindows, "Open & arrange windows"},
    {hcResize, "Change size or position of the active window"},
    {hcZoom, "Enlarge or restore the size of the active window"},
    {hcNext, "Make the next window active"},
    {hcClose, "Close the active window"},
    {hcTile, "Tile windows on the desktop"},
    {hcCascade, "Cascade windows on the desktop"},
};

constexpr char listQueuedMark = '\x0F';  // CP437: a sun-like star
constexpr char listSentMark = '\x09';    // CP437: a small circle

}  // namespace

PsControlApp::PsControlApp(ScheduleFile& file, bool operatorPresent)
    : TProgInit(&PsControlApp::initStatusLine, &PsControlApp::initMenuBar, &PsControlApp::initDeskTop),
      loadNotice_(operatorPresent ? file.loadNotice() : std::string())
{
    // The permanent windows, each with its help context and without a close
    // icon; the last one inserted is in front and selected. The coder
    // Settings window goes first: at column 1, its lower edge on the
    // desktop's last row.
    settingsWindow = addWindow(new CoderSettingsWindow(0, 0, hcAmplitude, hcPhase), cmShowHardware);
    settingsWindow->moveTo(1, getExtent().b.y - settingsWindow->size.y - 2);
    commWindow = addWindow(new CommStatusWindow(CommStatusWindow::psctlX), cmShowComm);
    scheduleWindow = static_cast<AbusedPsWindow*>(addWindow(new AbusedPsWindow(file), cmShowSchedule));

    // On the menu bar's row, in front of it: the bar has no entries that far right.
    clockView = new TextOutView(55, 0, 25, 29);
    clockView->readback = false;  // the PC's own clock and list state
    insert(clockView);
    indicatorView = new TextOutView(53, 0, 2, 29);
    indicatorView->readback = false;
    insert(indicatorView);
    lastTime = 0;

    if (!loadNotice_.empty()) {
        TEvent notice;
        notice.what = evCommand;
        notice.message.command = cmScheduleNotice;
        notice.message.infoPtr = nullptr;
        putEvent(notice);
    }
}

PsControlApp::~PsControlApp()
{
    // Destroying the Abused PS window writes the schedule, if the quit has
    // not already done so.
    for (TWindow* w : {settingsWindow, commWindow, static_cast<TWindow*>(scheduleWindow)}) {
        if (w == nullptr)
            continue;
        deskTop->remove(w);
        delete w;
    }
    settingsWindow = commWindow = nullptr;
    scheduleWindow = nullptr;
}

TStatusLine* PsControlApp::initStatusLine(TRect r)
{
    return shellStatusLine(r, hints);
}

TMenuBar* PsControlApp::initMenuBar(TRect r)
{
    r.b.y = r.a.y + 1;
    return new TMenuBar(r,
        *new TSubMenu("\xF0", kbAltSpace, hcSystemMenu) +
            *new TMenuItem("~A~bout", cmAbout, kbNoKey, cmAbout) +
            *new TMenuItem("~E~xit to DOS", cmQuit, kbAltX, hcExit, "Alt-X") +
        *new TSubMenu("~R~DS data", kbAltI, hcNoContext) +
            *new TMenuItem("~P~S Names", cmShowSchedule, kbNoKey, cmShowSchedule) +
            *new TMenuItem("~H~ardware", cmShowHardware, kbNoKey, cmShowHardware) +
            *new TMenuItem("~C~ommunication", cmShowComm, kbNoKey, cmShowComm) +
        *new TSubMenu("~W~indows", kbNoKey, hcWindows) +
            *new TMenuItem("~R~esize/move", cmResize, kbCtrlF5, hcResize, "Ctrl-F5") +
            *new TMenuItem("~N~ext", cmNext, kbF6, hcNext, "F6"));
}

TDeskTop* PsControlApp::initDeskTop(TRect r)
{
    return shellDeskTop(r);
}

TWindow* PsControlApp::windowFor(ushort command) const
{
    switch (command) {
    case cmShowComm: return commWindow;
    case cmShowHardware: return settingsWindow;
    case cmShowSchedule: return scheduleWindow;
    default: return nullptr;
    }
}

void PsControlApp::handleEvent(TEvent& event)
{
    TProgram::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;

    // Commands and broadcasts alike; the link's broadcasts and cmTimeTick
    // pass through the base above to every window and are never cleared here.
    switch (ushort command = event.message.command) {
    case cmPsListSent:
        *indicatorView << listSentMark;
        indicatorView->update();
        break;
    case cmPsListQueued:
        *indicatorView << listQueuedMark;
        indicatorView->update();
        break;
    case cmShowComm:
    case cmShowHardware:
    case cmShowSchedule:
        if (TWindow* w = windowFor(command))
            w->makeFirst();
        break;
    case cmAbout:
        aboutBox(46, 43, "Q47VRT2");
        break;
    case cmScheduleNotice:
        scheduleNoticeBox(loadNotice_);
        break;
    default:
        return;
    }
    clearEvent(event);
}

void PsControlApp::showTime(std::time_t t)
{
    *clockView << clockText(t);
    clockView->update();
}

void PsControlApp::idle()
{
    TProgram::idle();
    const std::time_t t = wallClock().tv_sec;
    if (t != lastTime) {
        showTime(t);
        lastTime = t;
        TEvent tick;
        tick.what = evBroadcast;
        tick.message.command = cmTimeTick;
        tick.message.infoPtr = timeTickInfo(t);
        handleEvent(tick);
    }
    commTask.resume(1);
    serveIdle();
}

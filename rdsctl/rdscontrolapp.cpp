#include "rdsctl/rdscontrolapp.h"

#include "link/commtask.h"
#include "rdsctl/commands.h"
#include "rdsctl/psnameswindow.h"
#include "rdsctl/radiotextwindow.h"
#include "rdsctl/rdssettingswindow.h"
#include "rdsctl/rdsstatuswindow.h"
#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/tmenubar.h"
#include "tv/twindow.h"
#include "views/aboutbox.h"
#include "views/applicationlink.h"
#include "views/commstatuswindow.h"
#include "views/hardwarewindow.h"
#include "views/shellparts.h"

namespace {

const StatusHint hints[] = {
    {cmShowStatus, "Current programme status"},
    {hcPtyButtons, "Arrows: sent after 1 s at rest; Space: at once; Alarm: Space/Enter"},
    {cmShowRadioText, "Radiotext"},
    {cmShowPsNames, "Programme service names"},
    {cmShowSettings, "RDS Coder permanent settings"},
    {cmShowComm, "RS232 Communication info"},
    {cmShowHardware, "Hardware control & status"},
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

}  // namespace

RdsControlApp::RdsControlApp()
    : TProgInit(&RdsControlApp::initStatusLine, &RdsControlApp::initMenuBar, &RdsControlApp::initDeskTop)
{
    // The permanent windows, each with its help context and without a close
    // icon, in this order: the last one inserted is in front and selected.
    commWindow = addWindow(new CommStatusWindow, cmShowComm);
    hardwareWindow = addWindow(atDeskTopBottom(new HardwareWindow(0, 0), 8), cmShowHardware);
    settingsWindow = addWindow(new RdsSettingsWindow, cmShowSettings);
    psNamesWindow = addWindow(new PsNamesWindow, cmShowPsNames);
    radioTextWindow = addWindow(new RadioTextWindow, cmShowRadioText);
    statusWindow = addWindow(new RdsStatusWindow, cmShowStatus);
}

TWindow* RdsControlApp::atDeskTopBottom(TWindow* w, short x)
{
    // Its lower edge on the desktop's last row: the screen's height less the
    // window's, the menu bar and the status line.
    w->moveTo(x, getExtent().b.y - w->size.y - 2);
    return w;
}

RdsControlApp::~RdsControlApp() = default;

TStatusLine* RdsControlApp::initStatusLine(TRect r)
{
    return shellStatusLine(r, hints);
}

TMenuBar* RdsControlApp::initMenuBar(TRect r)
{
    r.b.y = r.a.y + 1;
    return new TMenuBar(r,
        *new TSubMenu("\xF0", kbAltSpace, hcSystemMenu) +
            *new TMenuItem("~A~bout", cmAbout, kbNoKey, cmAbout) +
            *new TMenuItem("~Q~uit", cmQuit, kbAltX, hcExit) +
        *new TSubMenu("~R~DS data", kbAltI, hcNoContext) +
            *new TMenuItem("~S~tatus", cmShowStatus, kbNoKey, cmShowStatus) +
            *new TMenuItem("Se~t~tings", cmShowSettings, kbNoKey, cmShowSettings) +
            *new TMenuItem("~P~S Names", cmShowPsNames, kbNoKey, cmShowPsNames) +
            *new TMenuItem("T~e~xt", cmShowRadioText, kbNoKey, cmShowRadioText) +
            *new TMenuItem("~H~ardware", cmShowHardware, kbNoKey, cmShowHardware) +
            *new TMenuItem("~C~ommunication", cmShowComm, kbNoKey, cmShowComm) +
        *new TSubMenu("~W~indows", kbNoKey, hcWindows) +
            *new TMenuItem("~R~esize/move", cmResize, kbCtrlF5, hcResize, "Ctrl-F5") +
            *new TMenuItem("~N~ext", cmNext, kbF6, hcNext, "F6"));
}

TDeskTop* RdsControlApp::initDeskTop(TRect r)
{
    return shellDeskTop(r);
}

TWindow* RdsControlApp::windowFor(ushort command) const
{
    switch (command) {
    case cmShowStatus: return statusWindow;
    case cmShowRadioText: return radioTextWindow;
    case cmShowPsNames: return psNamesWindow;
    case cmShowSettings: return settingsWindow;
    case cmShowComm: return commWindow;
    case cmShowHardware: return hardwareWindow;
    default: return nullptr;
    }
}

void RdsControlApp::handleEvent(TEvent& event)
{
    TProgram::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;

    // Commands and broadcasts alike: the link's broadcasts pass through the
    // base above to every window and are never cleared here.
    switch (ushort command = event.message.command) {
    case cmShowStatus:
    case cmShowRadioText:
    case cmShowPsNames:
    case cmShowSettings:
    case cmShowComm:
    case cmShowHardware:
        if (TWindow* w = windowFor(command))
            w->makeFirst();
        break;
    case cmAbout:
        aboutBox(42, 38, "Q47");
        break;
    default:
        return;
    }
    clearEvent(event);
}

void RdsControlApp::idle()
{
    TProgram::idle();
    commTask.resume(1);
    serveIdle();
}

// Commands and help contexts that both programs' shells share. A window's
// "show" command doubles as the help context of its menu item and of the
// window itself.
#pragma once
#include "tv/ttypes.h"

enum : ushort {
    cmSend = 113,  // every "~S~end" button, and the value inputs that send on commit

    cmShowComm = 1105,      // the Communication status window
    cmShowHardware = 1107,  // rdsctl's Hardware window, psctl's Settings window

    hcSystemMenu = 1997,
    hcExit = 1998,
    cmAbout = 1999,  // command and help context of "About"
    hcWindows = 2000,
    hcResize = 2001,
    hcZoom = 2002,
    hcNext = 2003,
    hcClose = 2004,
    hcTile = 2005,
    hcCascade = 2006,
};

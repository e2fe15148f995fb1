// rdsctl's commands and help contexts. A window's "show" command doubles as the
// help context of its menu item and of the window itself.
#pragma once
#include "tv/ttypes.h"

enum : ushort {
    cmShowStatus = 1000,
    cmShowRadioText = 1001,
    cmShowPsNames = 1100,
    cmShowSettings = 1102,
    cmShowComm = 1105,
    cmShowHardware = 1107,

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

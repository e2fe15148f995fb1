// rdsctl's commands and help contexts, beyond those both shells share.
#pragma once
#include "views/shellcommands.h"

enum : ushort {
    cmShowStatus = 1000,
    cmShowRadioText = 1001,
    cmShowPsNames = 1100,
    cmShowSettings = 1102,

    hcPtyButtons = 1995,  // the RDS status window's programme type buttons
};

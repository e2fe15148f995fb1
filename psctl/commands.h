// psctl's commands, broadcasts and help contexts, beyond those both shells
// share (views/shellcommands.h) and the link's broadcasts (link/commnotice.h).
#pragma once
#include "views/shellcommands.h"

enum : ushort {
    // Broadcasts to the application object.
    cmTimeTick = 105,      // once a second from idle(); the time rides in the info field (timetick.h)
    cmPsListSent = 106,    // the coder acknowledged the current PS text list; info: its request
    cmPsListQueued = 107,  // a PS text list was queued for sending

    cmShowSchedule = 1113,  // command and help context: the Abused PS window

    // Put by the application for itself at start: show what the load of
    // the schedule file could not do. Above the broadcasts' numbers, which
    // the link and the views keep adding to.
    cmScheduleNotice = 1120,

    hcPhase = 1995,      // the Settings window's phase input
    hcAmplitude = 1996,  // the Settings window's amplitude input

    // The schedule editor's "Insert" button.
    cmInsertPs = 100,
    // Sent by the schedule editor straight to its Abused PS window, never
    // through the application (where 1000 and 1001 mean other things).
    cmScheduleResume = 1000,
    cmScheduleHold = 1001,
};

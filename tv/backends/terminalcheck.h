// terminalUsable: whether the terminal on standard output can carry the UI,
// asked of terminfo before anything is sent to it or its modes are touched.
// No: TERM names no terminal curses knows, or one without cursor addressing
// (TERM=dumb), on which a UI drawn cell by cell cannot be shown.
#pragma once

bool terminalUsable();

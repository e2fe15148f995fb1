// TScreen: the cell buffer that views draw into, its size and the cursor,
// and the backend that shows it.
//
// One screen per process, opened by the application object's constructor and
// closed by its destructor (which destroys the backend, giving the terminal
// back). Views write cells here; TProgram::getEvent flushes the whole frame to
// the backend once per pass of the event loop, and the backend sends only the
// cells that changed. Writes outside the buffer are dropped.
#pragma once
#include <memory>
#include <vector>
#include "tv/tbackend.h"
#include "tv/tobjects.h"
#include "tv/ttypes.h"

class TScreen {
public:
    // Creates the backend through makeBackend() and sizes the buffer to it.
    static void open();
    // Destroys the backend; the buffer goes empty.
    static void close();
    // Resize the buffer (blank cells); sizes below 1 x 1 count as 1 x 1.
    static void resize(TPoint newSize);
    // Hands the frame to the backend.
    static void flush();

    static TScreenCell* cell(int x, int y);  // null outside the buffer

    // Set by every write into the buffer (and by resize), cleared by flush:
    // a backend skips comparing the frame with what it shows when nothing
    // was drawn.
    static bool drawn;

    static TPoint size;
    static std::vector<TScreenCell> buffer;
    static TPoint cursor;
    static bool cursorVisible;
    static std::unique_ptr<TBackend> backend;
};

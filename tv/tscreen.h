// TScreen: the cell buffer that views draw into, its size and the cursor,
// and the backend that shows it.
//
// One screen per process, opened by the application object's constructor and
// closed by its destructor (which destroys the backend, giving the terminal
// back). Views write cells here and mark what they wrote in drawn;
// TProgram::getEvent flushes the frame to the backend once per pass of the
// event loop, and the backend looks only at the cells drawn since the last
// flush and sends those that changed. Writes outside the buffer are dropped.
#pragma once
#include <memory>
#include <vector>
#include "tv/tbackend.h"
#include "tv/tdrawnrows.h"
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

    // Null outside the buffer. The cell counts as drawn: whoever asks for it
    // may write it.
    static TScreenCell* cell(int x, int y);

    // What was written into the buffer since the last flush (everything
    // after a resize), by row: whoever writes cells marks them here, and
    // flush clears it. A cell written and not marked may never be shown.
    static TDrawnRows drawn;

    static TPoint size;
    static std::vector<TScreenCell> buffer;
    static TPoint cursor;
    static bool cursorVisible;
    static std::unique_ptr<TBackend> backend;
};

// PsControlApp: psctl's application object. It builds the menu bar, the
// status line with hints and the desktop, creates the permanent windows
// (the coder Settings, Communication status and Abused PS windows), puts a
// clock and the list indicator on the top line, brings a window to the
// front on its menu command, and in its idle time renews
// the clock, broadcasts cmTimeTick once a second and lends the rest to the
// communication task.
//
// The indicator (column 53 of the top line) is blank until a PS list is
// queued, then shows a star (CP437 15) until the coder acknowledges the
// list that is current, and a small circle (CP437 9) after that. As the
// list goes again whenever the coder may have restarted (abusedpswindow.h),
// the circle means that the coder has taken the current list since.
//
// The Abused PS window starts with the schedule that the program read from
// its file before it took the terminal. When that load could not read the
// file, or not all of it, the first thing the program does is say so in a
// box (scheduleboxes.h), unless nobody is there to read it (--headless: the
// program said it on standard error already).
//
// Unlike rdsctl's, the destructor destroys its windows itself, the Settings,
// the Communication status and the Abused PS window in this order, so that
// the schedule is written before the application goes.
#pragma once
#include <ctime>
#include <string>

#include "tv/tprogram.h"

class AbusedPsWindow;
class ScheduleFile;
class TextOutView;
class TWindow;

class PsControlApp : public TApplication {
public:
    // file: the schedule as read; it must outlive the application.
    explicit PsControlApp(ScheduleFile& file, bool operatorPresent = true);
    ~PsControlApp() override;
    void handleEvent(TEvent& event) override;
    void idle() override;

    // Writes the clock line for t.
    void showTime(std::time_t t);

    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    // The permanent windows, owned by the desktop once inserted. Null while a
    // window does not exist.
    AbusedPsWindow* scheduleWindow = nullptr;
    TWindow* commWindow = nullptr;
    TWindow* settingsWindow = nullptr;
    std::time_t lastTime = 0;          // the time the clock shows
    TextOutView* clockView = nullptr;  // top line, columns 55..78
    TextOutView* indicatorView = nullptr;  // top line, column 53

private:
    TWindow* windowFor(ushort command) const;

    std::string loadNotice_;  // shown at start; empty: nothing to say
};

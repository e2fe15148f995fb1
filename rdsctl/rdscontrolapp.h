// RdsControlApp: rdsctl's application object. It builds the menu bar, the
// status line with hints and the desktop, creates the permanent data windows,
// brings a window to the front on its menu command and lends its idle time to
// the communication task.
#pragma once
#include "tv/tprogram.h"

class TWindow;

class RdsControlApp : public TApplication {
public:
    RdsControlApp();
    ~RdsControlApp() override;
    void handleEvent(TEvent& event) override;
    void idle() override;

    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

private:
    // The permanent windows, owned by the desktop once inserted; kept only to
    // find them again. Null while a window does not exist.
    TWindow* statusWindow = nullptr;
    TWindow* settingsWindow = nullptr;
    TWindow* radioTextWindow = nullptr;
    TWindow* psNamesWindow = nullptr;
    TWindow* commWindow = nullptr;
    TWindow* hardwareWindow = nullptr;

    TWindow* windowFor(ushort command) const;
    TWindow* atDeskTopBottom(TWindow* w, short x);
};

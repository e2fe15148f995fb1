// tvdemo: a small application on the terminal backend for the end-to-end
// harness: a window, a status line, and on F2 a modal dialog with a text and
// an OK button. Each dialog run leaves a window titled "ended N" (N: the
// command it ended with). Alt-X ends the program with status 0.
#include <string>

#include "tv/tbutton.h"
#include "tv/tconsts.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tkeys.h"
#include "tv/tprogram.h"
#include "tv/tstatictext.h"
#include "tv/tstatusline.h"

namespace {

const ushort cmDemoDialog = 1000;

class DemoApp : public TApplication {
public:
    DemoApp() : TProgInit(&DemoApp::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop)
    {
        deskTop->insert(new TWindow(TRect(2, 2, 40, 10), "Demo window", 1));
    }

    static TStatusLine* initStatusLine(TRect r)
    {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                      *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                      *new TStatusItem("~F2~ Dialog", kbF2, cmDemoDialog));
    }

    void handleEvent(TEvent& event) override
    {
        TApplication::handleEvent(event);
        if (event.what == evCommand && event.message.command == cmDemoDialog) {
            clearEvent(event);
            auto* d = new TDialog(TRect(20, 6, 60, 16), "Demo dialog");
            d->insert(new TStaticText(TRect(3, 2, 37, 3), "Hello from tvdemo"));
            d->insert(new TButton(TRect(15, 5, 25, 7), "~O~K", cmOK, bfDefault));
            const ushort result = deskTop->execView(d);
            delete d;
            ++runs_;
            const std::string title = "ended " + std::to_string(result);
            deskTop->insert(new TWindow(TRect(40 + runs_, 2 + runs_, 70 + runs_, 8 + runs_), title.c_str(), 0));
        }
    }

private:
    int runs_ = 0;
};

}  // namespace

int main()
{
    DemoApp app;
    app.run();
    return 0;
}

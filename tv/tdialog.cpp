// TDialog: gray, movable and closable; ends a modal run on the standard answers.
#include "tv/tdialog.h"

#include "tv/tkeys.h"

TDialog::TDialog(const TRect& bounds, const char* aTitle) : TWindow(bounds, aTitle, wnNoNumber)
{
    growMode = 0;
    flags = wfMove | wfClose;
    palette = wpGrayWindow;
}

TPalette& TDialog::getPalette() const
{
    static TPalette palette(cpGrayDialog, sizeof(cpGrayDialog) - 1);
    return palette;
}

void TDialog::handleEvent(TEvent& event)
{
    TWindow::handleEvent(event);
    switch (event.what) {
    case evKeyDown:
        switch (event.keyDown.keyCode) {
        case kbEsc:
            event.what = evCommand;
            event.message.command = cmCancel;
            event.message.infoPtr = nullptr;
            putEvent(event);
            clearEvent(event);
            break;
        case kbEnter:
            // The default button of this dialog, and of no other window: a
            // desktop of modeless dialogs must not let Enter in one of them
            // press another's default button.
            clearEvent(event);
            message(this, evBroadcast, cmDefault, nullptr);
            break;
        default:
            break;
        }
        break;
    case evCommand:
        switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
            if (state & sfModal) {
                endModal(event.message.command);
                clearEvent(event);
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

Boolean TDialog::valid(ushort command)
{
    if (command == cmCancel)
        return True;
    return TGroup::valid(command);
}

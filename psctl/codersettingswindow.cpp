// The Settings window: the Hardware window with the PI row.
#include "psctl/codersettingswindow.h"

#include <ios>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/itemcodes.h"
#include "tv/tlabel.h"
#include "views/reportedvalues.h"
#include "views/shellcommands.h"
#include "views/valuecheck.h"

namespace {

constexpr short settingsHeight = 17;
constexpr short rowsOfItsOwn = 2;  // the PI row and the blank row under it

}  // namespace

ValueRequest& piRequest()
{
    // Never destroyed: at program end the link may still hold it after the
    // window is gone.
    static ValueRequest* request = new ValueRequest(item::pi);
    return *request;
}

CoderSettingsWindow::CoderSettingsWindow(short x, short y, ushort amplitudeHelpCtx, ushort phaseHelpCtx)
    : HardwareWindow(x, y, "Settings", settingsHeight, rowsOfItsOwn)
{
    amplitudeInput->helpCtx = amplitudeHelpCtx;
    phaseInput->helpCtx = phaseHelpCtx;
    // A window built again (tests do) starts from the request's start value.
    piRequest().value = 0;

    // The row is laid out from the label's corner (1,3) and its size (9,1):
    // the input right after the label, the read-out 8 columns further.
    piInput = new PiInputLine(10, 3);
    insertBeforeLowerPart(piInput);
    insertBeforeLowerPart(new TLabel(TRect(1, 3, 10, 4), "P~I~ code", piInput));
    piReadout = new TextOutView(18, 3, 5, 30);
    *piReadout << std::hex;
    insertBeforeLowerPart(piReadout);
    *piReadout << "****";
    piReadout->update();
    piHeld_.inStep(piInput->data);
}

CoderSettingsWindow::~CoderSettingsWindow() = default;

void CoderSettingsWindow::handleEvent(TEvent& event)
{
    // The Hardware window's handling first: it clears none of the events it
    // handles, so Send, the link's broadcasts and the rest arrive here too.
    HardwareWindow::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmCommReply) {
        const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr);
        if (notice != nullptr && notice->code == item::pi && notice->data != nullptr)
            showPi(*static_cast<const std::uint16_t*>(notice->data));
    }
}

bool CoderSettingsWindow::valuesOk()
{
    return HardwareWindow::valuesOk() && checkRange(*piInput, "PI", 0, 0xFFFF);
}

void CoderSettingsWindow::send()
{
    if (!valuesOk())
        return;
    HardwareWindow::send();
    // After the amplitude and the phase: the PI frame leaves last.
    piRequest().value = static_cast<std::uint16_t>(piInput->value);
    queueRequest(&piRequest());
    piHeld_.inStep(piInput->data);
}

void CoderSettingsWindow::showPi(std::uint16_t pi)
{
    if (!piHeld_.holds(piInput->data, piRequest())) {
        showReportedValue(*piInput, std::uint32_t{pi});
        piHeld_.inStep(piInput->data);
    }
    *piReadout << pi;
    piReadout->update();
}

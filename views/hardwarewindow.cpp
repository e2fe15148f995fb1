// The Hardware window: layout, buttons, the coder's reports and the status
// lines.
#include "views/hardwarewindow.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

#include "link/commnotice.h"
#include "link/codervalues.h"
#include "link/commtask.h"
#include "tv/tbutton.h"
#include "tv/tlabel.h"
#include "tv/tstatictext.h"
#include "views/reportedvalues.h"
#include "views/shellcommands.h"
#include "views/statusnotes.h"
#include "views/valuecheck.h"

using namespace codervalue;

namespace {

constexpr short windowWidth = 60;
constexpr short hardwareHeight = 15;

// The status record's flags and clock bytes (CoderStatusReply::bytes).
enum : std::uint8_t { flagDspRunning = 0x01, flagExternalSync = 0x02, flagTestMode = 0x04 };
enum { byteFlags = 0, byteSeconds, byteMinutes, byteHours, byteDay, byteMonth, byteYear };

}  // namespace

HardwareRequests& hardwareRequests()
{
    // Built on first use and never destroyed: at program end the link may
    // still hold them (and be writing one's frame) after the window is gone.
    static HardwareRequests* requests = new HardwareRequests;
    return *requests;
}

HardwareWindow::HardwareWindow(short x, short y) : HardwareWindow(x, y, "Hardware", hardwareHeight, 0) {}

HardwareWindow::HardwareWindow(short x, short y, const char* title, short height, short lowerOffset)
    : TDialog(TRect(x, y, x + windowWidth, y + height), title)
{
    // One window per program: a window built again (tests do) starts from
    // the requests' start values, as the program does.
    HardwareRequests& r = hardwareRequests();
    r.amplitude.value = 0;
    r.phase.value = 0;
    r.test.value = 0;

    amplitudeInput = new UnsignedInputLine(12, 1, 5, amplitudeValue, 0, 5);
    insert(amplitudeInput);
    insert(new TLabel(TRect(1, 1, 12, 2), "~A~mplitude", amplitudeInput));
    amplitudeReadout = new TextOutView(20, 1, 5, 30);
    insert(amplitudeReadout);
    insert(new TButton(TRect(50, 1, 58, 3), "~S~end", cmSend, bfDefault));
    phaseInput = new SignedInputLine(34, 1, 4, 0, 0, 4);
    insert(phaseInput);
    insert(new TLabel(TRect(27, 1, 33, 2), "P~h~ase", phaseInput));
    phaseReadout = new TextOutView(41, 1, 7, 30);
    *phaseReadout << std::fixed << std::setprecision(1);
    insert(phaseReadout);

    const short d = lowerOffset;
    divider = new TView(TRect(1, 4 + d, 60, 3 + d));
    divider->options |= ofFramed;
    insert(divider);
    insert(new TButton(TRect(1, 4 + d, 13, 6 + d), "~E~nd test", cmEndTest, bfNormal));
    insert(new TButton(TRect(13, 4 + d, 23, 6 + d), "Test00", cmTest00, bfNormal));
    insert(new TButton(TRect(23, 4 + d, 33, 6 + d), "Test11", cmTest11, bfNormal));
    insert(new TButton(TRect(33, 4 + d, 43, 6 + d), "Test01", cmTest01, bfNormal));
    insert(new TButton(TRect(1, 6 + d, 13, 8 + d), "Phase 90", cmPhase90, bfNormal));
    insert(new TButton(TRect(13, 6 + d, 26, 8 + d), "Phase 180", cmPhase180, bfNormal));
    insert(new TButton(TRect(30, 6 + d, 41, 8 + d), "Amp 512", cmAmp512, bfNormal));
    insert(new TButton(TRect(1, 8 + d, 23, 10 + d), "~P~C time => coder", cmPcTime, bfNormal));
    insert(new TStaticText(TRect(1, 11 + d, 14, 12 + d), "Status"));
    insert(new TStaticText(TRect(1, 12 + d, 14, 13 + d), "Phase Locking"));
    insert(new TStaticText(TRect(1, 13 + d, 14, 14 + d), "RTC time"));
    statusLine = new TextOutView(15, 11 + d, 45, 29);
    insert(statusLine);
    lockingLine = new TextOutView(15, 12 + d, 45, 29);
    insert(lockingLine);
    rtcLine = new TextOutView(15, 13 + d, 45, 29);
    rtcLine->fill('0');
    insert(rtcLine);

    *amplitudeReadout << "****";
    amplitudeReadout->update();
    *phaseReadout << "*****";
    phaseReadout->update();
    amplitudeHeld_.inStep(amplitudeInput->data);
    phaseHeld_.inStep(phaseInput->data);
}

HardwareWindow::~HardwareWindow() = default;

void HardwareWindow::insertBeforeLowerPart(TView* view)
{
    // The view goes right behind the views inserted before the divider, in
    // front of the divider in the Z order: Tab reaches it after them.
    insertBefore(view, divider->next);
}

void HardwareWindow::handleEvent(TEvent& event)
{
    if ((event.what & evMessage) == 0) {
        TDialog::handleEvent(event);
        return;
    }
    HardwareRequests& r = hardwareRequests();
    const ushort command = event.message.command;
    // The button commands count only as this window's own commands: other
    // windows use the same numbers, and a broadcast of one must not start a
    // test signal here. None of the events handled here is cleared.
    if (event.what == evCommand) {
        switch (command) {
        case cmSend:
            send();
            return;
        case cmTest00:
        case cmTest11:
        case cmTest01:
        case cmEndTest:
            r.test.value = command == cmTest00   ? itemvalue::test00
                           : command == cmTest11 ? itemvalue::test11
                           : command == cmTest01 ? itemvalue::test01
                                                 : itemvalue::endTest;
            queueRequest(&r.test);
            return;
        case cmPhase90:
            phaseStep(lastStep == phaseQuarterTurn ? -phaseQuarterTurn : phaseQuarterTurn);
            return;
        case cmPhase180:
            phaseStep(lastStep == phaseHalfTurn ? -phaseHalfTurn : phaseHalfTurn);
            return;
        case cmAmp512:
            if (amplitudeValue >= amplitudeMax)
                amplitudeValue = 0;
            else
                amplitudeValue = static_cast<std::uint16_t>(std::min<int>(amplitudeValue + 512, amplitudeMax));
            r.amplitude.value = amplitudeValue;
            queueRequest(&r.amplitude);
            return;
        case cmPcTime:
            queueRequest(&r.clock);
            return;
        default:
            break;
        }
    } else if (event.what == evBroadcast) {
        if (command == cmCommExtReply) {
            const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr);
            if (notice == nullptr || notice->data == nullptr)
                return;
            switch (notice->code) {
            case subcode::coderStatus:
                showStatus(*static_cast<const CoderStatusReply*>(notice->data));
                break;
            case subcode::amplitude:
                showAmplitude(*static_cast<const std::uint16_t*>(notice->data));
                break;
            case subcode::phase:
                showPhase(*static_cast<const std::uint16_t*>(notice->data));
                break;
            default:
                break;
            }
            return;
        }
        if (command == cmCommError) {
            showNoCommunication();
            return;
        }
    }
    TDialog::handleEvent(event);
}

bool HardwareWindow::valuesOk()
{
    return checkRange(*amplitudeInput, "Amplitude", 0, amplitudeMax) &&
           checkRange(*phaseInput, "Phase", -phaseDegreesMax, phaseDegreesMax);
}

void HardwareWindow::send()
{
    if (!valuesOk())
        return;
    HardwareRequests& r = hardwareRequests();
    r.amplitude.value = amplitudeInput->value;
    queueRequest(&r.amplitude);
    amplitudeHeld_.inStep(amplitudeInput->data);
    r.phase.value = phaseWord(phaseInput->value);
    queueRequest(&r.phase);
    phaseHeld_.inStep(phaseInput->data);
}

void HardwareWindow::phaseStep(std::int16_t step)
{
    HardwareRequests& r = hardwareRequests();
    // The base is the phase word last sent by Send or a step; before the
    // first, the coder's own phase. A word of 0 (nothing sent) would step a
    // phase of -2790 degrees, which the coder cannot take.
    int base = r.phase.value;
    if (base == 0)
        base = reportedPhase_;
    if (base < 0) {
        statusMessage("Phase step: the coder has not reported its phase yet");
        return;
    }
    const int word = base + step;
    if (!phaseWordValid(word)) {
        statusMessage("Phase step to " + std::to_string(phaseDegrees(static_cast<std::uint16_t>(word))) +
                      ": beyond " + std::to_string(phaseDegreesMax) + " degrees either way");
        return;
    }
    lastStep = step;
    r.phase.value = static_cast<std::uint16_t>(word);
    phaseInput->setValue(phaseDegrees(r.phase.value));
    phaseHeld_.inStep(phaseInput->data);
    queueRequest(&r.phase);
}

// While the operator's change has not reached the coder, a report of the
// same setting is older than what the operator chose: it shows in the
// read-out only. Otherwise it would put the old value back into the input
// (and into the base of "Amp 512") before the new one had even gone out.
void HardwareWindow::showAmplitude(std::uint16_t a)
{
    if (a <= amplitudeMax) {
        if (!amplitudeHeld_.holds(amplitudeInput->data, hardwareRequests().amplitude)) {
            amplitudeValue = a;
            showReportedValue(*amplitudeInput, a);
            amplitudeHeld_.inStep(amplitudeInput->data);
        }
        *amplitudeReadout << a;
    } else {
        *amplitudeReadout << "!!!!";
    }
    amplitudeReadout->update();
}

void HardwareWindow::showPhase(std::uint16_t word)
{
    if (phaseWordValid(word)) {
        const double degrees = phaseDegreesExact(word);
        reportedPhase_ = word;
        if (!phaseHeld_.holds(phaseInput->data, hardwareRequests().phase)) {
            showReportedValue(*phaseInput, phaseDegrees(word));
            phaseHeld_.inStep(phaseInput->data);
        }
        *phaseReadout << degrees;
    } else {
        *phaseReadout << "!!!";
    }
    phaseReadout->update();
}

void HardwareWindow::showStatus(const CoderStatusReply& status)
{
    const std::uint8_t flags = status.bytes[byteFlags];
    if ((flags & flagDspRunning) == 0)
        *statusLine << "DSP Dead";
    else if (flags & flagTestMode)
        *statusLine << "Test mode!";
    else
        *statusLine << "DSP OK";
    *statusLine << ((flags & flagExternalSync) ? "  Ext.Sync ON" : "  Ext.Sync OFF");
    if (status.value != 0)
        *statusLine << "  DSP Reboots:" << status.value;
    else
        *statusLine << "  No DSP Reboots";
    statusLine->update();

    *lockingLine << "TPU Diff:" << status.second << "  Unlock:" << status.first;
    lockingLine->update();

    auto two = [&](int byte) { *rtcLine << std::setw(2) << unsigned{status.bytes[byte]}; };
    two(byteYear);
    *rtcLine << '.' << std::setw(2) << unsigned{status.bytes[byteMonth]} + 1u << '.';
    two(byteDay);
    *rtcLine << ' ';
    two(byteHours);
    *rtcLine << ':';
    two(byteMinutes);
    *rtcLine << ':';
    two(byteSeconds);
    rtcLine->update();
}

void HardwareWindow::showNoCommunication()
{
    for (TextOutView* line : {statusLine, lockingLine, rtcLine}) {
        *line << "*** No Communication ***";
        line->update();
    }
}

// CoderSettingsWindow: psctl's window "Settings": everything of the Hardware
// window (views/hardwarewindow.h: amplitude, phase, test signals, steps, the
// PC's time to the coder, the coder's hardware status) and the coder's PI
// code, which psctl has no other window for.
//
// The PI row lies at row 3, between row 1 and the divider, which with
// everything below it lies two rows lower than in "Hardware". "~S~end"
// checks the values as the Hardware window does, the PI as four hexadecimal
// digits at most, and sends nothing if one is refused; else it queues the
// amplitude and the phase as the Hardware window does and then the PI
// request (item 3). The coder's report of item 3 (cmCommReply) shows in the
// read-out in hexadecimal and goes into the input, unless the operator
// changed the input and the coder has not yet acknowledged the frame that
// carries it (views/heldcontrol.h), as the Hardware window does with its
// settings. A link error changes the status lines only; the PI read-out
// keeps its text.
//
// The amplitude and phase inputs carry the help contexts given at
// construction; the PI input has none, so the status line shows the
// window's own hint for it.
//
// Ownership: the subviews belong to the window; the pointers are not owned.
// The PI request (piRequest()) is the program's and is never destroyed, as
// the Hardware window's are.
#pragma once
#include "link/txrequest.h"
#include "views/hardwarewindow.h"
#include "views/heldcontrol.h"
#include "views/piinputline.h"

#include <string>

// The PI code to send: item 3, one word.
ValueRequest& piRequest();

class CoderSettingsWindow : public HardwareWindow {
public:
    // Bounds (x, y, x + 60, y + 17), title "Settings".
    CoderSettingsWindow(short x, short y, ushort amplitudeHelpCtx, ushort phaseHelpCtx);
    ~CoderSettingsWindow() override;

    void handleEvent(TEvent& event) override;

    PiInputLine* piInput;
    TextOutView* piReadout;

protected:
    bool valuesOk() override;
    void send() override;

private:
    void showPi(std::uint16_t pi);

    HeldControl<std::string> piHeld_;
};

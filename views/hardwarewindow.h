// HardwareWindow: rdsctl's window "Hardware": the coder's output amplitude
// and phase, its test signals, phase and amplitude steps, its clock set from
// the PC's, and the coder's hardware status as the link reports it.
//
// The window never waits for the coder. Its buttons store values in the
// requests below and queue them (the link sends each request's newest values
// when its turn comes); the coder's reports (cmCommExtReply sub-codes 3, 4
// and 5) and link errors (cmCommError) arrive as broadcasts from the
// communication task and are shown at once, on the task's stack: nothing is
// kept of a payload beyond the broadcast. A report that changes nothing on
// screen redraws nothing. From the moment the operator edits the amplitude
// or the phase until the coder has acknowledged the frame that carries it,
// a report of that setting shows in its read-out only (views/heldcontrol.h):
// it is older than the operator's change, which must not be undone before
// it goes out.
//
// Values are checked before they go out (views/valuecheck.h), as the coder
// can carry them (link/codervalues.h): an amplitude of 0..4095, a phase of
// -998..998 degrees (the words 1150..2370 the coder reports as valid). A phase step starts from the phase word last sent, or
// before any from the coder's reported phase; a step that would leave the
// valid range, or one before the coder's phase is known, is refused on the
// status line and sends nothing.
//
// Row 1 holds the amplitude and phase inputs with their read-outs and
// "~S~end"; a divider (a view of height -1 that the frame draws as a line)
// separates the test, step and clock buttons and the three status lines
// below it. "~P~C time => coder" is inserted last and has the focus when the
// window first becomes active.
//
// psctl's settings window is this window with rows of its own between row 1
// and the divider: it uses the protected constructor (its title, its height,
// and how many rows lower everything from the divider down lies), inserts its
// views with insertBeforeLowerPart(), and extends handleEvent() by calling
// this class's first (which never clears the events it handles, so a
// subclass sees cmSend, the link's broadcasts and the rest after it).
//
// Ownership: the subviews belong to the window; the pointers below are not
// owned. The requests (hardwareRequests()) are the program's, one of each,
// and are never destroyed: the link may still hold them after the window is
// gone.
#pragma once
#include <cstdint>
#include <string>

#include "link/itemcodes.h"
#include "link/replyitems.h"
#include "link/txrequest.h"
#include "tv/tdialog.h"
#include "link/clockrequest.h"
#include "views/heldcontrol.h"
#include "views/numericinputline.h"
#include "views/textoutview.h"

// What the window sends; the values stay in the requests between frames.
struct HardwareRequests {
    ExtValueRequest amplitude{subcode::amplitude};  // the amplitude
    ExtValueRequest phase{subcode::phase};          // the phase word, the base of every phase step
    ValueRequest test{item::extended};              // item 0 with a test code
    ClockRequest clock;                             // the PC's date and time
};
HardwareRequests& hardwareRequests();

class HardwareWindow : public TDialog {
public:
    // The window's buttons: evCommand events for this window alone (other
    // windows reuse the numbers for buttons of their own).
    enum : ushort {
        cmTest00 = 10000,
        cmTest01 = 10001,
        cmTest11 = 10002,
        cmEndTest = 10003,
        cmPhase90 = 10004,
        cmPhase180 = 10005,
        cmAmp512 = 10006,
        cmPcTime = 10010,
    };

    // Bounds (x, y, x + 60, y + 15), title "Hardware".
    HardwareWindow(short x, short y);
    ~HardwareWindow() override;

    void handleEvent(TEvent& event) override;

    UnsignedInputLine* amplitudeInput;
    SignedInputLine* phaseInput;
    TextOutView* amplitudeReadout;
    TextOutView* phaseReadout;
    std::uint16_t amplitudeValue = 3000;  // last reported, or last set by "Amp 512"
    std::int16_t lastStep = 0;            // the phase step last applied
    TextOutView* statusLine;              // "Status"
    TextOutView* lockingLine;             // "Phase Locking"
    TextOutView* rtcLine;                 // "RTC time"

protected:
    // Bounds (x, y, x + 60, y + height) and the title; everything from the
    // divider down lies lowerOffset rows lower than in "Hardware".
    HardwareWindow(short x, short y, const char* title, short height, short lowerOffset);
    // Inserts a view of the rows between row 1 and the divider: in tab order
    // after row 1 and the views inserted this way before it, ahead of the
    // lower part. "~P~C time => coder" keeps the focus.
    void insertBeforeLowerPart(TView* view);
    // "~S~end": the values checked (valuesOk, which says on the status line
    // what it refuses), then queued. A window built on this one extends
    // both and calls this class's first.
    virtual bool valuesOk();
    virtual void send();

private:
    void phaseStep(std::int16_t step);
    void showAmplitude(std::uint16_t a);
    void showPhase(std::uint16_t word);
    void showStatus(const CoderStatusReply& status);
    void showNoCommunication();

    TView* divider;
    HeldControl<std::string> amplitudeHeld_;
    HeldControl<std::string> phaseHeld_;
    int reportedPhase_ = -1;   // the last valid phase word the coder reported, -1 before any
};

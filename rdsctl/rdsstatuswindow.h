// RdsStatusWindow: rdsctl's dialog "RDS Status": the programme type (PTY),
// the traffic announcement flag (TA) and music/speech (MS), the switches that
// change often during a broadcast.
//
// There is no Send button. A change the operator makes goes out on its own,
// at the next command or broadcast that reaches the window (the window
// listens for the link's cmCommState, which comes every poll cycle), and
// only when it differs from the value last known, which the request's value
// holds: a report of the coder stores the reported value there, and a change
// is stored there when it is queued. So a change goes out once. A programme type goes out only once
// the operator has chosen it (PtyButtons): not on the way through the list
// with the arrow keys, and Alarm only by Space, Enter or a click.
//
// A report of the coder (cmCommReply) shows in the read-out beside its
// control, and moves the control to it, except while the operator's change
// of that control has not reached the coder: from the change (the control
// differs from the value last known) until the coder has acknowledged the
// frame that carries it (the request is queued). The report is then older
// than the operator's choice and shows in the read-out alone, so the choice
// still goes out as made. PTY codes 16 to 30 have no button: they read
// "PTY n", no button is selected, and nothing is sent until the operator
// picks one.
//
// A report that changes nothing on screen draws nothing. Broadcast handling
// finishes at once and keeps nothing of the payload (the three items used
// here carry none).
//
// Ownership: the subviews belong to the window; the pointers are not owned.
// The requests (rdsStatusRequests()) are the program's and never destroyed.
#pragma once
#include <cstdint>
#include <string>

#include "link/codervalues.h"
#include "link/itemcodes.h"
#include "link/txrequest.h"
#include "tv/tdialog.h"
#include "views/commcyclelistener.h"

class TCheckBoxes;
class PtyButtons;
class TRadioButtons;
class TextOutView;
class OnOffIndicator;

struct RdsStatusRequests {
    CodeRequest pty{item::pty, 0};          // value: PTY code 0..31
    CodeRequest ta{item::ta, 0};            // value: 1 = TA on
    CodeRequest ms{item::musicSpeech, 1};   // value: 1 = music, 0 = speech
};
RdsStatusRequests& rdsStatusRequests();

class RdsStatusWindow : public TDialog {
public:
    static constexpr int ptyItems = 17;           // "NONE" .. "Other music", "Alarm"
    static constexpr int alarmItem = 16;
    static constexpr std::uint16_t alarmCode = codervalue::ptyAlarm;
    static constexpr ushort noPtyItem = 0xFFFF;   // the PTY buttons' value when none is selected

    RdsStatusWindow();
    ~RdsStatusWindow() override;

    void handleEvent(TEvent& event) override;

    // The name of a PTY code as the read-out shows it: the button's name, or
    // "PTY n" for the codes 16 to 30, which have no button.
    static std::string ptyName(std::uint16_t code);
    // The PTY code the buttons mark, or -1 when none is marked.
    int markedPty() const;

    PtyButtons* ptyButtons;
    TextOutView* ptyReadout;
    TCheckBoxes* taBox;
    OnOffIndicator* taIndicator;
    TRadioButtons* msButtons;
    TextOutView* msReadout;

private:
    void showReport(std::uint16_t code);
    void sendChanges();

    CommCycleListener cycles_{this};
};

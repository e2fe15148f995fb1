// RdsSettingsWindow: rdsctl's dialog "RDS Settings". The PI code, the TP
// flag, the local time difference, the decoder information bits d0..d3 and
// the AF list, each twice: a control that the operator edits and a read-out
// (or the coder's list) of what the coder last reported. "~S~end" sends all
// five settings at once.
//
// Reports (cmCommReply, from the communication task, never cleared here):
// item 1 sets both AF lists, item 3 the PI input and read-out, item 4 the
// LTD input and read-out, items 16/17 the TP box and indicator, items
// 160..175 the DI boxes and indicator. A report shows in the read-out; it
// takes the control too, unless the operator changed the control and the
// coder has not yet acknowledged the frame that carries the change
// (views/heldcontrol.h): the change is never undone before it goes out.
//
// "~S~end" (cmSend) checks the values first: a local time difference of
// -24..28 half hours (UTC-12:00 to UTC+14:00) and an AF list the coder can
// put on the air (link/codervalues.h); anything else is refused on the status
// line and nothing is sent. Then it stores the values in the window's five
// requests and queues them, in the order PI, LTD, TP, DI, AF list; a request
// still waiting is not queued twice and sends the newest values when its
// turn comes. The requests live for the whole run (see the source).
//
// The PI and LTD inputs say on the status line what will go out ("Goes out
// as PI 0C21", "2 half hours: UTC+1:00"), and the line above the LTD input
// shows what the typed difference means.
//
// The subviews belong to the dialog; the pointers below are not owned.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tv/tdialog.h"
#include "views/heldcontrol.h"

class AfListView;
class CoderAfListView;
class OnOffIndicator;
class PiInputLine;
class LtdInputLine;
class TCheckBoxes;
class TextOutView;

class RdsSettingsWindow : public TDialog {
public:
    RdsSettingsWindow();
    ~RdsSettingsWindow() override;

    void handleEvent(TEvent& event) override;

    PiInputLine* piInput;
    TextOutView* piReadout;
    LtdInputLine* ltdInput;
    TextOutView* ltdReadout;
    TextOutView* ltdMeaning;   // what the typed difference means: "= UTC+1:00"
    AfListView* afList;
    CoderAfListView* coderAfList;
    TCheckBoxes* tpBox;
    OnOffIndicator* tpIndicator;
    TCheckBoxes* diBoxes;
    OnOffIndicator* diIndicator;

private:
    void showReport(std::uint16_t code, void* data);
    void send();
    void inStep();
    std::vector<std::uint8_t> afCodes() const;

    HeldControl<std::string> piHeld_, ltdHeld_;
    HeldControl<ushort> tpHeld_, diHeld_;
    HeldControl<std::vector<std::uint8_t>> afHeld_;
};

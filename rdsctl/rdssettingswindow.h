// RdsSettingsWindow: rdsctl's dialog "RDS Settings". The PI code, the TP
// flag, the local time difference, the decoder information bits d0..d3 and
// the AF list, each twice: a control that the operator edits and a read-out
// (or the coder's list) of what the coder last reported. "~S~end" sends all
// five settings at once.
//
// Reports (cmCommReply, from the communication task, never cleared here):
// item 1 sets both AF lists, item 3 the PI input and read-out, item 4 the
// LTD input and read-out, items 16/17 the TP box and indicator, items
// 160..175 the DI boxes and indicator. A report overwrites what the operator
// has not sent yet.
//
// "~S~end" (cmSend) stores the values in the window's five requests and
// queues them, in the order PI, LTD, TP, DI, AF list; a request still
// waiting is not queued twice and sends the newest values when its turn
// comes. The requests live for the whole run (see the source).
//
// The subviews belong to the dialog; the pointers below are not owned.
#pragma once
#include <cstdint>

#include "tv/tdialog.h"

class AfListView;
class CoderAfListView;
class HexInputLine;
class OnOffIndicator;
class SignedInputLine;
class TCheckBoxes;
class TextOutView;

class RdsSettingsWindow : public TDialog {
public:
    RdsSettingsWindow();
    ~RdsSettingsWindow() override;

    void handleEvent(TEvent& event) override;

    HexInputLine* piInput;
    TextOutView* piReadout;
    SignedInputLine* ltdInput;
    TextOutView* ltdReadout;
    AfListView* afList;
    CoderAfListView* coderAfList;
    TCheckBoxes* tpBox;
    OnOffIndicator* tpIndicator;
    TCheckBoxes* diBoxes;
    OnOffIndicator* diIndicator;

private:
    void showReport(std::uint16_t code, void* data);
    void send();
};

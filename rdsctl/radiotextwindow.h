// RadioTextWindow: rdsctl's dialog "Radio Text": the coder's two radiotexts,
// A and B, of up to 64 characters, and the flag that names the one on the
// air. "~S~end" sends both texts and the flag; read-outs under the texts and
// beside the flag show what the coder last reported.
//
// Texts are bytes, shown in code page 437 and sent as typed, blank-padded to
// 32 characters when they fit (items 22, 23), else to 64 (items 24, 25).
//
// A report (cmCommReply 22..27) shows in the read-out, and replaces the text
// in the input line (or the flag) unless the operator changed it and the
// coder has not yet acknowledged the frame that carries the change
// (views/heldcontrol.h), or the line holds that text already (then nothing
// is redrawn and the cursor stays). Reported texts are copied out of the
// payload at once: nothing of it is kept.
//
// Ownership: the subviews belong to the window; the pointers are not owned.
// The requests and the buffer they send from (radioTextRequests()) are the
// program's and never destroyed.
#pragma once
#include <cstdint>
#include <string>

#include "link/itemcodes.h"
#include "link/txrequest.h"
#include "link/textrequest.h"
#include "tv/tdialog.h"
#include "views/heldcontrol.h"

class TInputLine;
class TRadioButtons;
class TextOutView;

// The dialog's data record: the two input lines and the flag buttons.
struct RadioTextData {
    char textA[65];       // NUL-terminated; blank-padded to 65 bytes once sent
    char textB[65];
    std::uint16_t flag;   // 0: A, 1: B
};
static_assert(sizeof(RadioTextData) == 132);

// What "~S~end" fills: one buffer, shared by the two text requests, which
// copy their text from it when their frame begins.
struct RadioTextRequests {
    RadioTextData data{};
    TextRequest textA{data.textA, item::textA32};
    TextRequest textB{data.textB, item::textB32};
    CodeRequest abFlag{item::abFlag, 0};
};
RadioTextRequests& radioTextRequests();

class RadioTextWindow : public TDialog {
public:
    RadioTextWindow();
    ~RadioTextWindow() override;

    // cmValid: whether the dialog's data record is a RadioTextData.
    Boolean valid(ushort command) override;
    void handleEvent(TEvent& event) override;

    TInputLine* textAInput;
    TInputLine* textBInput;
    TRadioButtons* flagButtons;
    TextOutView* textAReadout;
    TextOutView* textBReadout;
    TextOutView* flagReadout;

private:
    void showText(std::uint16_t code, const char* payload);
    void send();

    HeldControl<std::string> textAHeld_, textBHeld_;
    HeldControl<ushort> flagHeld_;
};

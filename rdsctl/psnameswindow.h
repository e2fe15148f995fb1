// PsNamesWindow: rdsctl's dialog "PS Names": eight programme service names
// of 8 characters, an "Enable" box for each (which of them go to the coder),
// and the number of RDS groups per change of the PS name. "~S~end" sends the
// groups count and then the enabled names, packed in row order. Read-outs
// show the list and the count as last reported; "Current:" shows the name
// the coder reports as being on the air.
//
// A reported list (cmCommExtReply sub-code 11) shows in the read-outs, and
// fills the rows it names, marks their boxes and empties the other rows;
// the count form sets the groups input. A report leaves the names and boxes
// (the list is one item) or the groups input alone while the operator's
// change of them has not reached the coder (views/heldcontrol.h), and
// redraws nothing where a control holds the reported value already. Names
// are copied out of the payload at once; nothing of it is kept.
//
// Ownership: the subviews belong to the window; the pointers are not owned.
// The requests (psNamesRequests()) are the program's and never destroyed.
#pragma once
#include "link/psnamerequests.h"
#include "tv/tdialog.h"
#include "views/heldcontrol.h"

#include <string>

class TCheckBoxes;
class TInputLine;
class TextOutView;
class UnsignedInputLine;

struct PsNamesRequests {
    PsGroupsRequest groups;
    PsListRequest list;
};
PsNamesRequests& psNamesRequests();

class PsNamesWindow : public TDialog {
public:
    static constexpr int rows = 8;

    PsNamesWindow();
    ~PsNamesWindow() override;

    void handleEvent(TEvent& event) override;

    TInputLine* nameInputs[rows];
    TCheckBoxes* enableBoxes;
    TextOutView* nameReadouts[rows];
    TextOutView* currentReadout;
    UnsignedInputLine* groupsInput;
    TextOutView* groupsReadout;

private:
    void showList(const void* payload);
    void showCurrent(const char* name);
    void send();
    // The names and their enable marks as one value, for the hold.
    std::string listShown() const;

    HeldControl<std::string> listHeld_, groupsHeld_;
};

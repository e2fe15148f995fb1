// PsCommandExtension: psctl's own keys of the command set, the editor's
// "Insert" and its end for a program that speaks the channel:
//
//   INSERT=text   the text goes to the coder at once, as a list of one
//                 text (as the editor's Insert sends it), and the schedule
//                 is held so that the next tick does not replace it;
//                 answered OK once the coder took the list
//   RESUME        the schedule goes on: the list of the texts due now goes
//                 out at once; answered OK once the coder took it
//
// A text is UTF-8, at most psTextLength characters, each one that code
// page 437 has (refused as the editor's input refuses a typed character:
// "The euro sign (U+20AC) is not in code page 437"). The editor and the
// channel share the one hold: an Insert from either holds the schedule, a
// RESUME or the editor's Cancel after its Insert lets it go on.
//
// The schedule window is not owned: the program attaches it once the
// application is built and detaches it before the window goes; a command
// that comes while none is attached is refused.
#pragma once
#include <string>

#include "control/commandextension.h"

class AbusedPsWindow;

class PsCommandExtension : public CommandExtension {
public:
    void attach(AbusedPsWindow* window) { window_ = window; }

    bool handles(const std::string& key) const override;
    bool bare(const std::string& key) const override { return key == "RESUME"; }
    SetStarted set(const std::string& key, const std::string& value) override;

private:
    SetStarted insert(const std::string& value);
    SetStarted resume();

    AbusedPsWindow* window_ = nullptr;
};

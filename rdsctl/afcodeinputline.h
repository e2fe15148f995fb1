// AfCodeInputLine: the AF editor's entry "Enter ~A~F (decimal):": a code
// 0..255 in decimal, or a frequency as users write it, a VHF one in MHz
// with its decimal point ("89.3", 87.6..107.9) or an LF/MF one in kHz with a
// k ("531k"; 153..279 and 531..1602), at most six characters (codervalue::readAfEntry, link/codervalues.h).
//
// As the editor's current view it takes digits, '.', 'k' and the editing
// keys; any other printable key is left alone, so that the editor's buttons
// take their plain hot letters in post-processing. Every change of the text
// offers what it stands for to the editor (cmAfCode, delivered at once; a
// text that is empty or not complete yet offers none; a frequency is offered
// with afVhfEntry or afLfMfEntry). A text that no code or frequency begins
// with is refused: the text before the key comes back, selected whole, and
// the status line says why.
//
// Commands and broadcasts it answers (it takes all of them, and it
// post-processes, so it hears the editor's buttons wherever the editor's
// focus stands): cmAfCode shows the code offered (left uncleared for the
// editor); cmAfFiller, cmAfLfMf, cmAfPlus25/50/75 offer 205, 250, 253..255;
// cmAfNum offers 224 + the number shown when that is 0..25.
//
// Owns its text buffer (through TInputLine); belongs to the editor.
#pragma once
#include <cstdint>

#include "rdsctl/afeditcommands.h"
#include "tv/tinputline.h"

class AfCodeInputLine : public TInputLine {
public:
    AfCodeInputLine(short x, short y);
    ~AfCodeInputLine() override;

    void handleEvent(TEvent& event) override;
    // Show n (empty when not 0..255), selected whole, and offer it to the
    // owner; nothing when n is shown already.
    void setCode(std::int16_t n);

    std::int16_t code = -1;  // the code shown, -1 for none
    std::int16_t kind = afKeepContext;  // afKeepContext for a code, afVhfEntry or afLfMfEntry

private:
    void offer();
};

// AfCodeInputLine: the AF editor's entry "Enter ~A~F (decimal):", one code
// 0..255 typed in decimal (at most three digits).
//
// As the editor's current view it takes digits and the editing keys; a
// printable key that is not a digit is left alone, so that the editor's
// buttons take their plain hot letters in post-processing. Every change of
// the text offers its value to the editor (cmAfCode, delivered at once; an
// empty text offers none); a value above 255 is refused: the text before the
// key comes back, selected whole.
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

private:
    void offer();
};

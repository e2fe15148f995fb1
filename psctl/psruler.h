// PsRuler: a row of light-shade blocks over the editor's text input that
// marks the text in pieces of 8 characters, the pieces in which the coder
// shows it in the PS field. The blocks alternate between bright white and
// yellow on light gray (direct screen attributes, not palette colours).
#pragma once
#include "tv/tview.h"

class PsRuler : public TView {
public:
    static constexpr uchar evenAttr = 0x7F;  // blocks starting at a multiple of 16
    static constexpr uchar oddAttr = 0x7E;

    explicit PsRuler(const TRect& bounds);
    void draw() override;

private:
    TDrawBuffer ruler;
};

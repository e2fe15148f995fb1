/*
 * Draws a one-line caption and passes the focus to its linked view on a click or on the caption's
 * hot letter. handleEvent sends both through focusLink and then clears the event, even when the
 * link cannot take the focus. Focus broadcasts refresh light, from which draw picks its colour
 * pair.
 */
#include "tv/tlabel.h"

#include <cctype>

#include "tv/tbutton.h"
#include "tv/tgroup.h"
#include "tv/tkeys.h"

TLabel::TLabel(const TRect& bounds, const char* aText, TView* aLink) : TStaticText(bounds, aText), link(aLink)
{
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

void TLabel::draw()
{
    ushort color = light ? getColor(0x0402) : getColor(0x0301);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<uchar>(color), size.x);
    b.moveCStr(1, text.c_str(), color);
    writeLine(0, 0, static_cast<short>(size.x), 1, b);
}

TPalette& TLabel::getPalette() const
{
    static TPalette palette(cpLabel, sizeof(cpLabel) - 1);
    return palette;
}

void TLabel::focusLink()
{
    if (link != nullptr && (link->options & ofSelectable) && !(link->state & sfDisabled))
        link->focus();
}

void TLabel::handleEvent(TEvent& event)
{
    TStaticText::handleEvent(event);
    if (event.what == evMouseDown) {
        focusLink();
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        char c = hotKey(text.c_str());
        // Without the test for 0, a text with no hot letter would match key code 0, since
        // getAltCode(0) returns 0.
        if (c != 0 &&
            (event.keyDown.keyCode == getAltCode(c) ||
             (owner != nullptr && owner->phase == phPostProcess &&
              std::toupper(event.keyDown.charScan.charCode) == static_cast<unsigned char>(c)))) {
            focusLink();
            clearEvent(event);
        }
    } else if (event.what == evBroadcast && link != nullptr &&
               (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus)) {
        // The link's own state decides, not the broadcast's sender, and the label redraws only on
        // a change.
        Boolean on = (link->state & sfFocused) != 0;
        if (on != light) {
            light = on;
            drawView();
        }
    }
}

void TLabel::shutDown()
{
    link = nullptr;
    TStaticText::shutDown();
}

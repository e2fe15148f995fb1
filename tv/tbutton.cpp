#include "tv/tbutton.h"

#include <cctype>

#include "tv/tgroup.h"
#include "tv/tkeys.h"

namespace {

// Shadow: right column top, right column below, bottom row.
const uchar shadowChars[3] = {0xDC, 0xDB, 0xDF};

}  // namespace

char hotKey(const char* s)
{
    if (s == nullptr)
        return 0;
    for (; *s != '\0'; ++s)
        if (*s == '~' && s[1] != '\0' && s[1] != '~')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
    return 0;
}

TButton::TButton(const TRect& bounds, const char* aTitle, ushort aCommand, ushort aFlags)
    : TView(bounds),
      title(aTitle != nullptr ? aTitle : ""),
      command(aCommand),
      flags(static_cast<uchar>(aFlags)),
      amDefault((aFlags & bfDefault) != 0)
{
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    if (!commandEnabled(aCommand))
        state |= sfDisabled;
}

void TButton::draw()
{
    drawState(False);
}

void TButton::drawState(Boolean down)
{
    ushort cButton = getColor(0x0501);
    if (state & sfDisabled)
        cButton = getColor(0x0404);
    else if (state & sfActive) {
        if (state & sfSelected)
            cButton = getColor(0x0703);
        else if (amDefault)
            cButton = getColor(0x0602);
    }
    uchar cShadow = static_cast<uchar>(getColor(8));
    int s = size.x - 1;
    int t = size.y / 2 - 1;
    uchar ch = ' ';
    TDrawBuffer b;
    for (int y = 0; y <= size.y - 2; ++y) {
        b.moveChar(0, ' ', static_cast<uchar>(cButton), size.x);
        b.putAttribute(0, cShadow);
        int i;
        if (down) {
            b.putAttribute(1, cShadow);
            ch = ' ';
            i = 2;
        } else {
            b.putAttribute(s, cShadow);
            b.putChar(s, y == 0 ? shadowChars[0] : shadowChars[1]);
            ch = shadowChars[2];
            i = 1;
        }
        if (y == t && !title.empty()) {
            int l;
            if (flags & bfLeftJust)
                l = 1;
            else {
                l = (s - cstrlen(title.c_str()) - 1) / 2;
                if (l < 1)
                    l = 1;
            }
            b.moveCStr(i + l, title.c_str(), cButton);
        }
        writeLine(0, static_cast<short>(y), static_cast<short>(size.x), 1, b);
    }
    if (size.y >= 1) {
        b.moveChar(0, ' ', cShadow, 2);
        b.moveChar(2, static_cast<char>(ch), cShadow, s - 1);
        writeLine(0, static_cast<short>(size.y - 1), static_cast<short>(size.x), 1, b);
    }
}

TPalette& TButton::getPalette() const
{
    static TPalette palette(cpButton, sizeof(cpButton) - 1);
    return palette;
}

void TButton::handleEvent(TEvent& event)
{
    TRect clickRect = getExtent();
    clickRect.a.x++;
    clickRect.b.x--;
    clickRect.b.y--;
    if (event.what == evMouseDown && !clickRect.contains(makeLocal(event.mouse.where)))
        clearEvent(event);  // the shadow is not part of the button
    TView::handleEvent(event);

    char c = hotKey(title.c_str());
    switch (event.what) {
    case evMouseDown:
        if (!(state & sfDisabled)) {
            clickRect.b.x++;
            Boolean down = False;
            do {
                TPoint mouse = makeLocal(event.mouse.where);
                if (down != clickRect.contains(mouse)) {
                    down = !down;
                    drawState(down);
                }
            } while (mouseEvent(event, evMouseMove | evMouseAuto));
            // Only a release over the button presses it.
            if (down && event.what == evMouseUp && clickRect.contains(makeLocal(event.mouse.where))) {
                press();
                drawState(False);
            } else if (down) {
                drawState(False);
            }
        }
        clearEvent(event);
        break;
    case evKeyDown:
        if ((c != 0 && event.keyDown.keyCode == getAltCode(c)) ||
            (owner != nullptr && owner->phase == phPostProcess && c != 0 &&
             std::toupper(event.keyDown.charScan.charCode) == static_cast<unsigned char>(c)) ||
            ((state & sfFocused) && event.keyDown.charScan.charCode == ' ')) {
            press();
            clearEvent(event);
        }
        break;
    case evBroadcast:
        switch (event.message.command) {
        case cmDefault:
            if (amDefault && !(state & sfDisabled)) {
                press();
                clearEvent(event);
            }
            break;
        case cmGrabDefault:
        case cmReleaseDefault:
            if (flags & bfDefault) {
                amDefault = event.message.command == cmReleaseDefault;
                drawView();
            }
            break;
        case cmCommandSetChanged: {
            Boolean off = !commandEnabled(command);
            if (off != ((state & sfDisabled) != 0)) {
                setState(sfDisabled, off);
                drawView();
            }
            break;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void TButton::makeDefault(Boolean enable)
{
    if (!(flags & bfDefault)) {
        message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
        amDefault = enable;
        drawView();
    }
}

void TButton::press()
{
    message(owner, evBroadcast, cmRecordHistory, nullptr);
    if (flags & bfBroadcast) {
        message(owner, evBroadcast, command, this);
    } else {
        TEvent e;
        e.what = evCommand;
        e.message.command = command;
        e.message.infoPtr = this;
        putEvent(e);
    }
}

void TButton::setState(ushort aState, Boolean enable)
{
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive))
        drawView();
    if (aState & sfFocused)
        makeDefault(enable);
}

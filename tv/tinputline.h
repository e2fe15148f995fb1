// TInputLine: a one-line text editor.
//
// The constructor's size argument is the buffer size: the line holds at most
// maxLen = aMaxLen - 1 characters (CP437 bytes 0x20..0xFF) and its data record
// is dataSize() = maxLen + 1 bytes, NUL-terminated. getData copies dataSize()
// bytes; setData copies at most maxLen bytes, terminates and selects all.
// Typing replaces a selection; insertion stops at maxLen (a key that does not
// fit is dropped, the event cleared). Text wider than the view scrolls, with
// arrows shown at the ends that have more.
//
// Keys: Left/Right (Ctrl-S/D), Home/End, Ctrl-Left/Right by words, Backspace,
// Del, Ins toggles insert/overwrite (block cursor), Ctrl-Y clears. Mouse: a
// click positions the cursor, a drag selects, a double click selects all. Gaining
// the focus selects all. Like Turbo Vision's, a plain input line does not take
// broadcasts (derived lines that need them add evBroadcast to eventMask).
//
// getData fills the record behind the text with zeros.
//
// A derived line may lower maxLen after construction to limit typing; raising it
// beyond the buffer has no effect.
//
// Owns its data buffer. aMaxLen < 1 is treated as 1 (an always empty line).
#pragma once
#include "tv/tview.h"

class TInputLine : public TView {
public:
    TInputLine(const TRect& bounds, int aMaxLen);
    ~TInputLine() override;

    ushort dataSize() override;
    void draw() override;
    void getData(void* rec) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void selectAll(Boolean enable);
    void setData(void* rec) override;
    void setState(ushort aState, Boolean enable) override;
    Boolean valid(ushort cmd) override;

    char* data;    // maxLen + 1 bytes, always NUL-terminated
    int maxLen;
    int curPos = 0;
    int firstPos = 0;
    int selStart = 0;
    int selEnd = 0;

private:
    Boolean canScroll(int delta);
    int mouseDelta(TEvent& event);
    int mousePos(TEvent& event);
    void deleteSelect();
    void adjustSelectBlock(int anchor);
    int length() const;
    int limit() const;  // maxLen, but never beyond the buffer

    int capacity_;      // characters the buffer holds
};

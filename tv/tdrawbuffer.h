// TDrawBuffer: one line of cells that a view fills and hands to writeLine/writeBuf.
#pragma once
#include "tv/tconsts.h"
#include "tv/ttypes.h"

class TDrawBuffer {
public:
    // Fill count cells from indent with c (0: keep the character) and attr (0: keep the attribute).
    void moveChar(int indent, char c, uchar attr, int count);
    // Copy a NUL-terminated string; attr 0 keeps the attributes.
    void moveStr(int indent, const char* str, uchar attr);
    // Copy a string with "~" toggling between the low (normal) and high (hot) byte of attrs.
    void moveCStr(int indent, const char* str, ushort attrs);
    // Copy count bytes; attr 0 keeps the attributes.
    void moveBuf(int indent, const void* source, uchar attr, int count);
    // One cell at a time, as read-outs fill a line: inline, so that a line
    // redrawn every poll cycle costs its cells and not a call for each.
    void putAttribute(int indent, uchar attr)
    {
        if (indent >= 0 && indent < maxViewWidth)
            data[indent].attr = attr;
    }
    void putChar(int indent, uchar c)
    {
        if (indent >= 0 && indent < maxViewWidth)
            data[indent].ch = c;
    }

    TScreenCell data[maxViewWidth];
};

// Number of visible characters of a "~"-marked text.
int cstrlen(const char* s);

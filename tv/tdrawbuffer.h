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
    void putAttribute(int indent, uchar attr);
    void putChar(int indent, uchar c);

    TScreenCell data[maxViewWidth];
};

// Number of visible characters of a "~"-marked text.
int cstrlen(const char* s);

#include "tv/tstatictext.h"

#include <algorithm>
#include <cstring>

TStaticText::TStaticText(const TRect& bounds, const char* aText) : TView(bounds), text(aText != nullptr ? aText : "")
{
}

void TStaticText::draw()
{
    uchar color = static_cast<uchar>(getColor(1));
    char s[256];
    getText(s, sizeof s);
    const int l = static_cast<int>(std::strlen(s));
    const int w = size.x;
    int p = 0;
    bool center = false;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', color, w);
        if (p < l && w > 0) {
            if (s[p] == 3) {
                center = true;
                ++p;
            }
            // Take whole words while they fit; a word longer than the line is cut.
            int start = p;
            int end = p;  // end of the text taken so far
            int q = p;
            while (q < l && s[q] != '\n') {
                while (q < l && s[q] == ' ')
                    ++q;
                while (q < l && s[q] != ' ' && s[q] != '\n')
                    ++q;
                if (q - start > w) {
                    if (end == start)  // one word wider than the view
                        end = start + w;
                    break;
                }
                end = q;
            }
            int len = end - start;
            int x = center ? (w - len) / 2 : 0;
            b.moveBuf(x, s + start, color, len);
            p = end;
            while (p < l && s[p] == ' ')
                ++p;
            if (p < l && s[p] == '\n') {
                center = false;
                ++p;
            }
        }
        writeLine(0, static_cast<short>(y), static_cast<short>(w), 1, b);
    }
}

TPalette& TStaticText::getPalette() const
{
    static TPalette palette(cpStaticText, sizeof(cpStaticText) - 1);
    return palette;
}

void TStaticText::getText(char* s, int maxLen)
{
    if (maxLen <= 0)
        return;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxLen - 1));
    std::memcpy(s, text.data(), n);
    s[n] = '\0';
}

// TDrawBuffer: every write is clipped to the buffer, so a view may pass any
// indent or count (a negative count writes nothing).
#include "tv/tdrawbuffer.h"

namespace {

bool inBuffer(int i) { return i >= 0 && i < maxViewWidth; }

}  // namespace

void TDrawBuffer::moveChar(int indent, char c, uchar attr, int count)
{
    for (int i = indent; i < indent + count && i < maxViewWidth; ++i) {
        if (!inBuffer(i))
            continue;
        if (c != 0)
            data[i].ch = static_cast<uchar>(c);
        if (attr != 0)
            data[i].attr = attr;
    }
}

void TDrawBuffer::moveStr(int indent, const char* str, uchar attr)
{
    if (str == nullptr)
        return;
    for (int i = indent; *str != '\0' && i < maxViewWidth; ++i, ++str) {
        if (!inBuffer(i))
            continue;
        data[i].ch = static_cast<uchar>(*str);
        if (attr != 0)
            data[i].attr = attr;
    }
}

void TDrawBuffer::moveCStr(int indent, const char* str, ushort attrs)
{
    if (str == nullptr)
        return;
    bool hot = false;
    int i = indent;
    for (; *str != '\0' && i < maxViewWidth; ++str) {
        if (*str == '~') {
            hot = !hot;
            continue;
        }
        if (inBuffer(i)) {
            data[i].ch = static_cast<uchar>(*str);
            data[i].attr = static_cast<uchar>(hot ? attrs >> 8 : attrs & 0xFF);
        }
        ++i;
    }
}

void TDrawBuffer::moveBuf(int indent, const void* source, uchar attr, int count)
{
    if (source == nullptr)
        return;
    const uchar* s = static_cast<const uchar*>(source);
    for (int k = 0; k < count; ++k) {
        int i = indent + k;
        if (i >= maxViewWidth)
            break;
        if (!inBuffer(i))
            continue;
        data[i].ch = s[k];
        if (attr != 0)
            data[i].attr = attr;
    }
}

int cstrlen(const char* s)
{
    int n = 0;
    if (s == nullptr)
        return 0;
    for (; *s != '\0'; ++s)
        if (*s != '~')
            ++n;
    return n;
}

// TextOutView: a read-out line fed through an output stream.
#include "views/textoutview.h"

#include <algorithm>
#include <cstring>

FixedOutBuf::FixedOutBuf(char* buf, std::size_t capacity) : begin_(buf), capacity_(capacity)
{
    rewind();
}

std::size_t FixedOutBuf::count() const
{
    return static_cast<std::size_t>(pptr() - pbase());
}

void FixedOutBuf::rewind()
{
    setp(begin_, begin_ + capacity_);
}

// Called only when the buffer is full: the character is dropped, and reported
// as written so that the stream stays good. A read-out that overflows shows
// its first characters; a failed stream would leave the line blank for good.
FixedOutBuf::int_type FixedOutBuf::overflow(int_type ch)
{
    return traits_type::not_eof(ch);
}

std::streamsize FixedOutBuf::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0)
        return 0;
    std::streamsize room = epptr() - pptr();
    std::streamsize take = std::min(n, room);
    if (take > 0) {
        std::memcpy(pptr(), s, static_cast<std::size_t>(take));
        pbump(static_cast<int>(take));
    }
    return n;   // the rest is dropped on purpose
}

namespace {
short atLeastOne(short w)
{
    return w < 1 ? short(1) : w;
}
}

TextOutView::TextOutView(short x, short y, short aWidth, ushort aColor)
    : TView(TRect(x, y, x + atLeastOne(aWidth) - 1, y + 1)),
      std::ostream(nullptr),
      line(new char[static_cast<std::size_t>(atLeastOne(aWidth))]),
      buffer(new char[static_cast<std::size_t>(atLeastOne(aWidth))]),
      width(atLeastOne(aWidth)),
      color(aColor),
      outBuf(buffer.get(), static_cast<std::size_t>(width))
{
    std::memset(line.get(), ' ', static_cast<std::size_t>(width - 1));
    line[width - 1] = '\0';
    std::memset(buffer.get(), 0, static_cast<std::size_t>(width));
    rdbuf(&outBuf);
}

TextOutView::~TextOutView()
{
    // The stream must not outlive its buffer: detach it first.
    rdbuf(nullptr);
}

void TextOutView::update()
{
    std::size_t columns = static_cast<std::size_t>(width - 1);
    std::size_t n = std::min(outBuf.count(), columns);
    // The coder reports most values every few cycles unchanged: a text that
    // is already shown is not drawn again.
    const bool same = std::memcmp(line.get(), buffer.get(), n) == 0 &&
                      std::all_of(line.get() + n, line.get() + columns, [](char c) { return c == ' '; });
    std::memcpy(line.get(), buffer.get(), n);
    std::memset(line.get() + n, ' ', columns - n);
    line[columns] = '\0';
    outBuf.rewind();
    clear();   // whatever an insertion did to the state, the next text starts clean
    mark_.take();
    if (!same || shownConfirmed_ != (!readback || mark_.confirmed()))
        drawView();
}

void TextOutView::draw()
{
    // Every column is painted, a NUL written into the stream as a blank, so
    // that no cell of an earlier text can remain.
    TDrawBuffer b;
    shownConfirmed_ = !readback || mark_.confirmed();
    uchar attr = mapColor(static_cast<uchar>((shownConfirmed_ ? color : unconfirmedColor) & 0xFF));
    int columns = std::min<int>(width - 1, maxViewWidth);
    for (int i = 0; i < columns; ++i) {
        char c = line[i];
        b.putChar(i, c == '\0' ? ' ' : static_cast<uchar>(c));
        b.putAttribute(i, attr);
    }
    writeLine(0, 0, static_cast<short>(columns), 1, b);
}

// OnOffIndicator: per-row flag read-outs.
#include "views/onoffindicator.h"

#include <algorithm>

namespace {
const char kOnText[] = "On ";
const char kOffText[] = "Off";
const char kStarsText[] = "***";

short notNegative(short v)
{
    return v < 0 ? short(0) : v;
}
}

OnOffIndicator::OnOffIndicator(short x, short y, short aCount, short aWidth, ushort aColor)
    : TView(TRect(x, y, x + notNegative(aWidth), y + notNegative(aCount))),
      onText(kOnText),
      offText(kOffText),
      starsText(kStarsText),
      rows(new const char*[static_cast<std::size_t>(notNegative(aCount))]),
      width(notNegative(aWidth)),
      count(notNegative(aCount)),
      color(aColor)
{
    std::fill(rows.get(), rows.get() + count, starsText);
}

OnOffIndicator::~OnOffIndicator() = default;

void OnOffIndicator::show(int i, bool on)
{
    if (i < 0 || i >= count)
        return;
    const char* text = on ? onText : offText;
    mark_.take();
    if (rows[i] != text || !shownConfirmed_) {
        rows[i] = text;
        drawView();
    }
}

void OnOffIndicator::draw()
{
    shownConfirmed_ = mark_.confirmed();
    uchar attr = mapColor(static_cast<uchar>((shownConfirmed_ ? color : unconfirmedColor) & 0xFF));
    int columns = std::min<int>(width, maxViewWidth);
    for (int i = 0; i < count; ++i) {
        TDrawBuffer b;
        b.moveChar(0, ' ', attr, columns);
        const char* text = rows[i];
        for (int c = 0; text != nullptr && c < columns && text[c] != '\0'; ++c)
            b.putChar(c, static_cast<uchar>(text[c]));
        writeLine(0, static_cast<short>(i), static_cast<short>(columns), 1, b);
    }
}

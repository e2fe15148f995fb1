#include "psctl/psruler.h"

#include <algorithm>

PsRuler::PsRuler(const TRect& bounds) : TView(bounds)
{
    for (int x = 0; x < size.x && x < maxViewWidth; x += 8)
        ruler.moveChar(x, '\xB0', x % 16 == 0 ? evenAttr : oddAttr, std::min(8, maxViewWidth - x));
}

void PsRuler::draw()
{
    writeLine(0, 0, static_cast<short>(size.x), static_cast<short>(size.y), ruler);
}

#include "psctl/weektimecontrols.h"

#include <cstring>

#include "psctl/weektime.h"
#include "tv/tgroup.h"
#include "tv/tlabel.h"
#include "tv/tradiobuttons.h"
#include "tv/tstatictext.h"
#include "views/numericinputline.h"

void WeekTimeControls::build(TGroup& dialog, short x, short y, const char* caption, short width)
{
    // Height -1 draws nothing: the frame draws its line across row y - 1.
    TView* divider = new TView(TRect(1, y, width, y - 1));
    divider->options |= ofFramed;
    dialog.insert(divider);
    dialog.insert(new TStaticText(TRect(x, y, x + static_cast<int>(std::strlen(caption)), y + 1), caption));
    hour = new UnsignedInputLine(static_cast<short>(x + 21), static_cast<short>(y + 1), 3, 0, 0);
    dialog.insert(hour);
    dialog.insert(new TLabel(TRect(x + 15, y + 1, x + 21, y + 2), "hour", hour));
    minute = new UnsignedInputLine(static_cast<short>(x + 38), static_cast<short>(y + 1), 3, 0, 0);
    dialog.insert(minute);
    dialog.insert(new TLabel(TRect(x + 30, y + 1, x + 38, y + 2), "minute", minute));
    days = new TRadioButtons(TRect(x, y + 2, x + 64, y + 3),
                             new TSItem("Sun", new TSItem("Mon", new TSItem("Tue", new TSItem("Wed",
                             new TSItem("Thu", new TSItem("Fri", new TSItem("Sat", nullptr))))))));
    dialog.insert(days);
}

void WeekTimeControls::set(std::int32_t weekTime)
{
    const WeekTimeParts p = splitWeekSeconds(weekTime);
    ushort day = static_cast<ushort>(p.day);
    days->setData(&day);
    hour->setValue(static_cast<std::uint16_t>(p.hour));
    minute->setValue(static_cast<std::uint16_t>(p.minute));
}

std::int32_t WeekTimeControls::get() const
{
    ushort day = 0;
    days->getData(&day);
    return weekSeconds(static_cast<std::int16_t>(day), static_cast<std::int16_t>(hour->value),
                       static_cast<std::int16_t>(minute->value), 0);
}

#include "rdsctl/afmodebuttons.h"

#include "rdsctl/afeditcommands.h"
#include "tv/tgroup.h"

AfModeButtons::AfModeButtons(const TRect& bounds)
    : TRadioButtons(bounds, new TSItem("Code", new TSItem("Hz", new TSItem("Dec", new TSItem("Hex", nullptr)))))
{
}

ushort AfModeButtons::dataSize()
{
    return 0;
}

void AfModeButtons::getData(void*) {}

void AfModeButtons::setData(void*) {}

ushort AfModeButtons::modeOf(int item)
{
    static const ushort modes[] = {cmShowCode, cmShowHz, cmShowDec, cmShowHex};
    if (item < 0 || item >= 4)
        return cmShowCode;
    return modes[item];
}

void AfModeButtons::announce(int item)
{
    message(owner, evBroadcast, modeOf(item), this);
}

void AfModeButtons::press(int item)
{
    TRadioButtons::press(item);
    announce(item);
}

void AfModeButtons::movedTo(int item)
{
    TRadioButtons::movedTo(item);
    announce(item);
}

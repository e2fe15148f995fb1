#include "tv/tradiobuttons.h"

void TRadioButtons::draw()
{
    drawBox(" ( ) ", '\x07');
}

Boolean TRadioButtons::mark(int item)
{
    return item == value;
}

void TRadioButtons::movedTo(int item)
{
    value = static_cast<ushort>(item);
}

void TRadioButtons::press(int item)
{
    value = static_cast<ushort>(item);
}

void TRadioButtons::setData(void* rec)
{
    TCluster::setData(rec);
    if (value < count())
        sel = value;
    drawView();
}

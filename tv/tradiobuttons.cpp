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
    // The cursor goes with the mark, also when a coder report marks the item:
    // the operator's next arrow starts from what the buttons show.
    if (item >= 0 && item < count())
        sel = item;
}

void TRadioButtons::setData(void* rec)
{
    TCluster::setData(rec);
    if (value < count())
        sel = value;
    drawView();
}

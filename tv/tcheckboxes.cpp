#include "tv/tcheckboxes.h"

void TCheckBoxes::draw()
{
    drawBox(" [ ] ", 'X');
}

Boolean TCheckBoxes::mark(int item)
{
    return item >= 0 && item < 16 && (value & (1u << item)) != 0;
}

void TCheckBoxes::press(int item)
{
    if (item >= 0 && item < 16)
        value = static_cast<ushort>(value ^ (1u << item));
}

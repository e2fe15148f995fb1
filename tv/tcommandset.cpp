// TCommandSet: only 0..255 are stored; anything else is silently always on.
#include "tv/tcommandset.h"

void TCommandSet::enableCmd(int cmd)
{
    if (cmd >= 0 && cmd <= 255)
        bits_.set(static_cast<std::size_t>(cmd));
}

void TCommandSet::disableCmd(int cmd)
{
    if (cmd >= 0 && cmd <= 255)
        bits_.reset(static_cast<std::size_t>(cmd));
}

TCommandSet TCommandSet::all()
{
    TCommandSet s;
    s.bits_.set();
    return s;
}

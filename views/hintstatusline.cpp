#include "views/hintstatusline.h"

const char* HintStatusLine::hint(ushort aHelpCtx)
{
    for (const StatusHint& h : hints_)
        if (h.helpCtx == aHelpCtx)
            return h.text;
    return TStatusLine::hint(aHelpCtx);
}

#include "views/shellparts.h"

#include "tv/tdesktop.h"
#include "tv/tkeys.h"
#include "tv/tprogram.h"
#include "tv/twindow.h"

TStatusLine* shellStatusLine(TRect r, std::span<const StatusHint> hints)
{
    r.a.y = r.b.y - 1;
    return new HintStatusLine(r,
        *new TStatusDef(0, 0xFFFF) +
            *new TStatusItem(nullptr, kbF10, cmMenu) +
            *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit),
        hints);
}

TDeskTop* shellDeskTop(TRect r)
{
    r.a.y++;
    r.b.y--;
    return new TDeskTop(r);
}

TWindow* addWindow(TWindow* w, ushort helpCtx)
{
    w->helpCtx = helpCtx;
    w->flags &= ~wfClose;
    TProgram::deskTop->insert(w);
    return w;
}

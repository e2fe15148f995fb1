#include "psctl/savefailedbox.h"

#include "psctl/schedulefile.h"
#include "tv/tbutton.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tprogram.h"
#include "tv/tstatictext.h"

bool saveFailedBox(const std::string& reason)
{
    TDialog* d = new TDialog(TRect(0, 0, 62, 12), "Schedule not saved");
    d->options |= ofCentered;
    const std::string text = std::string("The schedule could not be written to ") + scheduleFileName + ":\n" +
                             reason + "\n\nIt is still in memory and still on the air.";
    d->insert(new TStaticText(TRect(2, 2, 60, 8), text.c_str()));
    d->insert(new TButton(TRect(8, 9, 26, 11), "~Q~uit anyway", cmYes, bfNormal));
    d->insert(new TButton(TRect(36, 9, 54, 11), "~C~ancel", cmCancel, bfDefault));
    const ushort answer = TProgram::deskTop->execView(d);
    delete d;
    return answer == cmYes;
}

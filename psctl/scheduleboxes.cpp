#include "psctl/scheduleboxes.h"

#include "psctl/scheduleformat.h"
#include "tv/tbutton.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tprogram.h"
#include "tv/tstatictext.h"

namespace {

constexpr ushort cmKeepFile = cmNo;

ushort runBox(TDialog* d)
{
    d->options |= ofCentered;
    const ushort answer = TProgram::deskTop->execView(d);
    delete d;
    return answer;
}

}  // namespace

void scheduleNoticeBox(const std::string& text)
{
    TDialog* d = new TDialog(TRect(0, 0, 62, 13), "Schedule file");
    d->insert(new TStaticText(TRect(2, 2, 60, 9), text.c_str()));
    d->insert(new TButton(TRect(25, 10, 37, 12), "~O~K", cmOK, bfDefault));
    runBox(d);
}

bool saveFailedBox(const std::string& reason)
{
    TDialog* d = new TDialog(TRect(0, 0, 62, 12), "Schedule not saved");
    const std::string text = std::string("The schedule could not be written to ") + scheduleFileName + ":\n" +
                             reason + "\n\nIt is still in memory and still on the air.";
    d->insert(new TStaticText(TRect(2, 2, 60, 8), text.c_str()));
    d->insert(new TButton(TRect(8, 9, 26, 11), "~Q~uit anyway", cmYes, bfNormal));
    d->insert(new TButton(TRect(36, 9, 54, 11), "~C~ancel", cmCancel, bfDefault));
    return runBox(d) == cmYes;
}

ReplaceChoice replaceUnreadFileBox(const std::string& why)
{
    TDialog* d = new TDialog(TRect(0, 0, 62, 13), "Replace the schedule file?");
    const std::string text = "At start, " + why + ".\n\nReplace it with the schedule as it is now, or keep it "
                                                   "and quit without saving the schedule?";
    d->insert(new TStaticText(TRect(2, 2, 60, 9), text.c_str()));
    d->insert(new TButton(TRect(3, 10, 17, 12), "~R~eplace", cmYes, bfNormal));
    d->insert(new TButton(TRect(22, 10, 38, 12), "~K~eep file", cmKeepFile, bfNormal));
    d->insert(new TButton(TRect(43, 10, 57, 12), "~C~ancel", cmCancel, bfDefault));
    switch (runBox(d)) {
    case cmYes: return ReplaceChoice::replace;
    case cmKeepFile: return ReplaceChoice::keep;
    default: return ReplaceChoice::stay;
    }
}

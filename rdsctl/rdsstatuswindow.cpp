// The RDS status window: PTY, TA and music/speech, shown as reported and
// sent when the operator changes them.
#include "rdsctl/rdsstatuswindow.h"

#include <string>

#include "link/codervalues.h"
#include "link/commnotice.h"
#include "link/commtask.h"
#include "pc/pc.h"
#include "rdsctl/clustermark.h"
#include "rdsctl/commands.h"
#include "rdsctl/ptybuttons.h"
#include "tv/tcheckboxes.h"
#include "tv/tlabel.h"
#include "tv/tradiobuttons.h"
#include "views/onoffindicator.h"
#include "views/textoutview.h"

namespace {


// The button of a PTY code, or -1 for the codes 16 to 30.
int ptyItemOf(std::uint16_t code)
{
    if (code <= 15)
        return code;
    return code == RdsStatusWindow::alarmCode ? RdsStatusWindow::alarmItem : -1;
}

TSItem* ptyItemList()
{
    TSItem* list = nullptr;
    for (int i = RdsStatusWindow::ptyItems - 1; i >= 0; --i)
        list = new TSItem(codervalue::ptyLabel(i == RdsStatusWindow::alarmItem ? codervalue::ptyAlarm : i).c_str(), list);
    return list;
}

}  // namespace

RdsStatusRequests& rdsStatusRequests()
{
    // Never destroyed: at program end the link may still hold them.
    static RdsStatusRequests* requests = new RdsStatusRequests;
    return *requests;
}

std::string RdsStatusWindow::ptyName(std::uint16_t code)
{
    return codervalue::ptyLabel(code);
}

RdsStatusWindow::RdsStatusWindow() : TDialog(TRect(1, 1, 49, 18), "RDS Status")
{
    // The last known values equal the controls' start positions (PTY 0,
    // TA off, music), so nothing goes out until the operator changes one.
    RdsStatusRequests& r = rdsStatusRequests();
    r.pty.value = 0;
    r.ta.value = 0;
    r.ms.value = 1;

    ptyButtons = new PtyButtons(TRect(2, 2, 46, 11), ptyItemList(), alarmItem);
    ptyButtons->helpCtx = hcPtyButtons;
    insert(ptyButtons);
    insert(new TLabel(TRect(2, 1, 18, 2), "~P~rogramme type", ptyButtons));
    ptyReadout = new TextOutView(18, 1, 29, 30);
    insert(ptyReadout);
    taBox = new TCheckBoxes(TRect(2, 14, 28, 15), new TSItem("~T~raffic Announcement", nullptr));
    insert(taBox);
    taIndicator = new OnOffIndicator(28, 14, 1, 3, 30);
    insert(taIndicator);
    msButtons = new TRadioButtons(TRect(2, 12, 25, 13), new TSItem("~M~usic", new TSItem("~S~peech", nullptr)));
    insert(msButtons);
    msReadout = new TextOutView(26, 12, 7, 30);
    insert(msReadout);

    *ptyReadout << "**************";
    ptyReadout->update();
    *msReadout << "******";
    msReadout->update();
}

RdsStatusWindow::~RdsStatusWindow() = default;

void RdsStatusWindow::handleEvent(TEvent& event)
{
    TDialog::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;
    // Neither kind is cleared: every window sees the same broadcasts.
    if (event.message.command == cmCommReply) {
        if (const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr))
            showReport(notice->code);
    } else {
        sendChanges();
    }
}

void RdsStatusWindow::showReport(std::uint16_t code)
{
    RdsStatusRequests& r = rdsStatusRequests();
    if (item::ptyRange.contains(code)) {
        const auto p = static_cast<std::uint16_t>(code & 0x1F);
        *ptyReadout << ptyName(p);
        ptyReadout->update();
        const int marked = markedPty();
        if (r.pty.queued || (marked >= 0 && marked != r.pty.value))
            return;   // the operator's choice has not reached the coder: it stays
        r.pty.value = p;
        ptyButtons->sent();
        const int i = ptyItemOf(p);
        if (i >= 0) {
            setClusterMark(ptyButtons, i, True);
        } else if (ptyButtons->value != noPtyItem) {
            // No button stands for this code; the operator picks one to send.
            ptyButtons->value = noPtyItem;
            ptyButtons->drawView();
        }
    } else if (item::taRange.contains(code)) {
        const std::uint16_t ta = code & 1;
        taIndicator->show(0, ta != 0);
        if (r.ta.queued || (taBox->mark(0) ? 1 : 0) != r.ta.value)
            return;
        r.ta.value = ta;
        setClusterMark(taBox, 0, ta != 0);
    } else if (item::musicSpeechRange.contains(code)) {
        const std::uint16_t music = code & 1;
        *msReadout << (music ? "Music" : "Speech");
        msReadout->update();
        if (r.ms.queued || (msButtons->value == 0 ? 1 : 0) != r.ms.value)
            return;
        r.ms.value = music;
        setClusterMark(msButtons, music ? 0 : 1, True);
    }
}

int RdsStatusWindow::markedPty() const
{
    // With no button selected (a reported code without one) there is no
    // choice.
    if (ptyButtons->value >= ptyItems)
        return -1;
    return ptyButtons->value == alarmItem ? alarmCode : ptyButtons->value;
}

void RdsStatusWindow::sendChanges()
{
    RdsStatusRequests& r = rdsStatusRequests();
    const int pty = markedPty();
    if (pty >= 0 && pty != r.pty.value && ptyButtons->chosen(pc::ticks())) {
        r.pty.value = static_cast<std::uint16_t>(pty);
        queueRequest(&r.pty);
        ptyButtons->sent();
    } else if (pty == r.pty.value) {
        ptyButtons->sent();   // walked back to what the coder has: nothing to send
    }
    const std::uint16_t m = msButtons->value == 0 ? 1 : 0;
    if (m != r.ms.value) {
        r.ms.value = m;
        queueRequest(&r.ms);
    }
    const std::uint16_t t = taBox->mark(0) ? 1 : 0;
    if (t != r.ta.value) {
        r.ta.value = t;
        queueRequest(&r.ta);
    }
}

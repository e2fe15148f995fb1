#include "psctl/abusedpswindow.h"

#include <cstring>

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "link/replyitems.h"
#include "psctl/commands.h"
#include "psctl/psrequests.h"
#include "psctl/psscheduleentry.h"
#include "psctl/scheduleboxes.h"
#include "psctl/schedulefile.h"
#include "psctl/timetick.h"
#include "psctl/weektime.h"
#include "tv/tlabel.h"
#include "tv/tprogram.h"
#include "tv/tsignals.h"
#include "tv/tstatictext.h"
#include "views/numericinputline.h"
#include "views/textoutview.h"

namespace {

std::string lastUnsavedReason;

}  // namespace

AbusedPsWindow::AbusedPsWindow(ScheduleFile& file) : TDialog(TRect(7, 1, 78, 23), "Abused PS"), file_(file)
{
    const ScheduleRecords& records = file.records();
    for (int i = 0; i < scheduleSlotCount; ++i) {
        PsScheduleEntry* slot = new PsScheduleEntry(1, static_cast<short>(2 + i));
        const ScheduleRecord& r = records[static_cast<std::size_t>(i)];
        slot->from = r.from;
        slot->until = r.until;
        std::strncpy(slot->text, r.text.c_str(), PsScheduleEntry::textSize - 1);
        insert(slot);
        slot->showLine();
        slots[i] = slot;
    }
    currentReadout = new TextOutView(9, 1, 9, 30);
    insert(currentReadout);
    *currentReadout << "********";
    currentReadout->update();
    insert(new TStaticText(TRect(1, 1, 9, 2), "Current:"));
    // The last selectable view inserted: it has the focus at first.
    groupsInput = new UnsignedInputLine(47, 1, 6, 0, cmSend);
    insert(groupsInput);
    insert(new TLabel(TRect(24, 1, 47, 2), "RDS Groups/ PS change", groupsInput));
    groupsReadout = new TextOutView(56, 1, 7, 30);
    insert(groupsReadout);
    *groupsReadout << "****";
    groupsReadout->update();
    running = 1;
    forced = 1;
}

AbusedPsWindow::~AbusedPsWindow()
{
    if (savedAtQuit_)
        return;
    const ScheduleRecords r = records();
    if (!file_.wantsSave(r))
        lastUnsavedReason.clear();
    else if (const std::string why = needsConsent(); !why.empty())
        lastUnsavedReason = why + "; it was left as it was";
    else
        lastUnsavedReason = save();
}

const std::string& AbusedPsWindow::unsavedReason()
{
    return lastUnsavedReason;
}

ScheduleRecords AbusedPsWindow::records() const
{
    ScheduleRecords records;
    for (int i = 0; i < scheduleSlotCount; ++i) {
        ScheduleRecord& r = records[static_cast<std::size_t>(i)];
        r.from = slots[i]->from;
        r.until = slots[i]->until;
        r.text = slots[i]->text;
    }
    return records;
}

std::string AbusedPsWindow::save()
{
    return file_.save(records());
}

std::string AbusedPsWindow::needsConsent() const
{
    return replaceConfirmed_ ? std::string() : file_.unreadable();
}

Boolean AbusedPsWindow::valid(ushort command)
{
    if (!TDialog::valid(command))
        return False;
    if (command != cmQuit)
        return True;
    savedAtQuit_ = false;
    lastUnsavedReason.clear();
    if (!file_.wantsSave(records())) {
        savedAtQuit_ = true;  // nothing to write: the file keeps what the schedule could not use
        return True;
    }
    // A termination signal ends the program whatever we answer; the
    // destructor tries once more (or leaves the file alone) and the outcome
    // is reported at the end.
    if (const std::string why = needsConsent(); !why.empty()) {
        if (TSignals::pending())
            return True;
        switch (replaceUnreadFileBox(why)) {
        case ReplaceChoice::replace:
            replaceConfirmed_ = true;
            break;
        case ReplaceChoice::keep:
            savedAtQuit_ = true;
            lastUnsavedReason = why + "; it was kept as it was";
            return True;
        case ReplaceChoice::stay:
            return False;
        }
    }
    const std::string error = save();
    if (error.empty()) {
        savedAtQuit_ = true;
        return True;
    }
    if (TSignals::pending())
        return True;
    return saveFailedBox(error) ? True : False;
}

bool AbusedPsWindow::updateActive(std::time_t t)
{
    const std::int32_t w = toWeekTime(t);
    bool changed = false;
    for (PsScheduleEntry* slot : slots) {
        if (slot->text[0] == '\0')
            continue;  // free slots keep their mark and are never sent
        const bool due = inTimeWindow(w, slot->from, slot->until);
        if (due && slot->active == 0) {
            slot->active = 1;
            changed = true;
        } else if (!due && slot->active != 0) {
            slot->active = 0;
            changed = true;
        }
    }
    return changed;
}

void AbusedPsWindow::sendList()
{
    std::size_t n = 0;
    for (PsScheduleEntry* slot : slots) {
        if (slot->text[0] == '\0' || slot->active != 1)
            continue;
        // 19 texts of at most 44 bytes always fit the list's 2048.
        const std::size_t len = std::strlen(slot->text) + 1;
        std::memcpy(scheduleRequest.texts + n, slot->text, len);
        n += len;
    }
    scheduleRequest.length = static_cast<std::uint16_t>(n);
    queuePsRequest(&scheduleRequest);
    message(TProgram::application, evBroadcast, cmPsListQueued, nullptr);
}

void AbusedPsWindow::sendAgain()
{
    if (running == 0) {
        // On hold: the editor's inserted text is what the coder should show.
        if (insertRequest.queued == 0) {
            queuePsRequest(&insertRequest);
            message(TProgram::application, evBroadcast, cmPsListQueued, nullptr);
        }
        return;
    }
    // Before the first tick no list is built yet, and that tick sends one.
    if (forced == 0 && scheduleRequest.queued == 0)
        sendList();
}

void AbusedPsWindow::timeTick(std::time_t t)
{
    if (running == 0)
        return;
    if (forced == 1) {
        updateActive(t);
        sendList();
        forced = 0;
    } else if (updateActive(t)) {
        sendList();
    }
}

void AbusedPsWindow::handleEvent(TEvent& event)
{
    TDialog::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;
    // On the communication task's stack: only queues, never waits.
    if (restartWatch_.sawRestart(event))
        sendAgain();

    switch (event.message.command) {
    case cmDefault:
        // Enter in the window: the groups count goes out if it reads.
        groupsInput->commit();
        return;
    case cmCommReply: {
        const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr);
        if (notice != nullptr && notice->code == item::psOnAir && notice->data != nullptr) {
            *currentReadout << static_cast<const char*>(notice->data);
            currentReadout->update();
        }
        return;
    }
    case cmCommExtReply: {
        const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr);
        if (notice == nullptr || notice->code != subcode::psNames || notice->data == nullptr)
            return;
        // A count above 0 is a list of PS names, for other windows.
        const auto* groups = static_cast<const GroupsPerPsReply*>(notice->data);
        if (groups->zero == 0) {
            groupsInput->setValue(groups->value);
            *groupsReadout << groups->value;
            groupsReadout->update();
        }
        return;
    }
    case cmTimeTick:
        timeTick(timeTickTime(event));
        return;
    case cmSend:
        psGroupsRequest.count = groupsInput->value;
        queuePsRequest(&psGroupsRequest);
        break;
    case cmScheduleResume:
        running = 1;
        forced = 1;
        savedAtQuit_ = false;  // a slot may have changed since
        break;
    case cmScheduleHold:
        running = 0;
        break;
    default:
        return;
    }
    clearEvent(event);
}

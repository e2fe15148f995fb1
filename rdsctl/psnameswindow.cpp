// The PS names window: the coder's PS name list and groups per PS change.
#include "rdsctl/psnameswindow.h"

#include <algorithm>
#include <cstring>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/itemcodes.h"
#include "link/replyitems.h"
#include "rdsctl/clustermark.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tstatictext.h"
#include "views/numericinputline.h"
#include "views/reportedvalues.h"
#include "views/shellcommands.h"
#include "views/textoutview.h"

namespace {

constexpr std::size_t nameLength = 8;

TSItem* emptyItems(int n)
{
    TSItem* list = nullptr;
    for (int i = 0; i < n; ++i)
        list = new TSItem("", list);
    return list;
}

}  // namespace

PsNamesRequests& psNamesRequests()
{
    // Never destroyed: at program end the link may still hold them.
    static PsNamesRequests* requests = new PsNamesRequests;
    return *requests;
}

PsNamesWindow::PsNamesWindow() : TDialog(TRect(47, 1, 78, 17), "PS Names")
{
    insert(new TStaticText(TRect(2, 3, 7, 4), "Names"));
    for (int i = 0; i < rows; ++i) {
        nameInputs[i] = new TInputLine(TRect(2, 4 + i, 12, 5 + i), 9);
        insert(nameInputs[i]);
    }
    insert(new TStaticText(TRect(13, 3, 19, 4), "Enable"));
    enableBoxes = new TCheckBoxes(TRect(13, 4, 18, 12), emptyItems(rows));
    insert(enableBoxes);
    for (int i = 0; i < rows; ++i) {
        nameReadouts[i] = new TextOutView(21, static_cast<short>(4 + i), 9, 30);
        insert(nameReadouts[i]);
    }
    currentReadout = new TextOutView(21, 1, 9, 30);
    insert(currentReadout);
    insert(new TStaticText(TRect(13, 1, 21, 2), "Current:"));
    // Six columns wide, five digits to type (65535 at most).
    groupsInput = new UnsignedInputLine(2, 14, 6, 0, 0, 5);
    insert(groupsInput);
    insert(new TLabel(TRect(1, 13, 24, 14), "RDS Groups/ PS change", groupsInput));
    groupsReadout = new TextOutView(11, 14, 7, 30);
    insert(groupsReadout);
    insert(new TButton(TRect(1, 1, 11, 3), "~S~end", cmSend, bfNormal));

    for (TextOutView* readout : nameReadouts) {
        *readout << "********";
        readout->update();
    }
    *currentReadout << "********";
    currentReadout->update();
    *groupsReadout << "****";
    groupsReadout->update();
    listHeld_.inStep(listShown());
    groupsHeld_.inStep(groupsInput->data);
}

std::string PsNamesWindow::listShown() const
{
    std::string s;
    for (TInputLine* input : nameInputs)
        s.append(input->data).push_back('\n');
    s += std::to_string(enableBoxes->value);
    return s;
}

PsNamesWindow::~PsNamesWindow() = default;

void PsNamesWindow::handleEvent(TEvent& event)
{
    TDialog::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;
    const ushort command = event.message.command;
    if (event.what == evBroadcast && (command == cmCommReply || command == cmCommExtReply)) {
        // Not cleared: every window sees the same broadcasts.
        const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr);
        if (notice == nullptr || notice->data == nullptr)
            return;
        if (command == cmCommExtReply && notice->code == subcode::psNames)
            showList(notice->data);
        else if (command == cmCommReply && notice->code == item::psOnAir)
            showCurrent(static_cast<const char*>(notice->data));
    } else if (event.what == evCommand && command == cmSend) {
        send();
        clearEvent(event);
    }
}

void PsNamesWindow::showList(const void* payload)
{
    const std::uint16_t count = *static_cast<const std::uint16_t*>(payload);
    if (count == 0) {
        const std::uint16_t groups = static_cast<const GroupsPerPsReply*>(payload)->value;
        if (!groupsHeld_.holds(groupsInput->data, psNamesRequests().groups)) {
            showReportedValue(*groupsInput, groups);
            groupsHeld_.inStep(groupsInput->data);
        }
        *groupsReadout << groups;
        groupsReadout->update();
        return;
    }
    // Only eight names have a place; the reply reader keeps no more.
    const auto& list = *static_cast<const RdsPsNameList*>(payload);
    const int n = std::min<int>(count, rows);
    const bool take = !listHeld_.holds(listShown(), psNamesRequests().list);
    for (int i = 0; i < rows; ++i) {
        char name[nameLength + 1] = {};
        if (i < n)
            std::memcpy(name, list.names[i], nameLength);
        *nameReadouts[i] << name;
        nameReadouts[i]->update();
        if (!take)
            continue;
        // The input takes the name without its trailing blanks, the cursor
        // at its start.
        for (std::size_t k = nameLength; k-- > 0;) {
            if (name[k] == ' ')
                name[k] = '\0';
            else if (name[k] != '\0')
                break;
        }
        if (showReportedText(*nameInputs[i], name))
            nameInputs[i]->selectAll(False);
        setClusterMark(enableBoxes, i, i < n);
    }
    if (take)
        listHeld_.inStep(listShown());
}

void PsNamesWindow::showCurrent(const char* name)
{
    char copy[nameLength + 1] = {};
    std::memcpy(copy, name, nameLength);
    *currentReadout << copy;
    currentReadout->update();
}

void PsNamesWindow::send()
{
    PsNamesRequests& r = psNamesRequests();
    r.groups.count = groupsInput->value;
    queueRequest(&r.groups);

    // The enabled names, packed in row order; an empty one goes as 8 blanks.
    std::uint16_t n = 0;
    for (int i = 0; i < rows; ++i) {
        if (!enableBoxes->mark(i))
            continue;
        char text[nameLength + 1];
        nameInputs[i]->getData(text);
        const std::size_t len = strnlen(text, nameLength);
        std::memcpy(r.list.names[n], text, len);
        std::memset(r.list.names[n] + len, ' ', nameLength - len);
        ++n;
    }
    r.list.count = n;
    if (n > 0)
        queueRequest(&r.list);
    listHeld_.inStep(listShown());
    groupsHeld_.inStep(groupsInput->data);
}

#include "psctl/pseditdialog.h"

#include <cstring>

#include "psctl/commands.h"
#include "psctl/psrequests.h"
#include "psctl/psruler.h"
#include "tv/tbutton.h"
#include "tv/thistory.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tprogram.h"

namespace {
constexpr short dialogWidth = 68;
}

PsEditDialog::PsEditDialog(const char* aText, std::int32_t aFrom, std::int32_t aUntil, TView* scheduleWindow)
    : TDialog(TRect(3, 6, 3 + dialogWidth, 21), "Scrollable PS editing"), window(scheduleWindow)
{
    insert(new TButton(TRect(3, 12, 13, 14), "~S~tore", cmOK, bfDefault));
    insert(new TButton(TRect(16, 12, 26, 14), "~I~nsert", cmInsertPs, bfNormal));
    insert(new TButton(TRect(55, 12, 65, 14), "~C~ancel", cmCancel, bfNormal));
    start.build(*this, 2, 4, "Transmit from", dialogWidth);
    start.set(aFrom);
    end.build(*this, 2, 8, "Transmit until", dialogWidth);
    end.set(aUntil);

    TView* divider = new TView(TRect(1, 12, dialogWidth, 11));
    divider->options |= ofFramed;
    insert(divider);
    insert(new PsRuler(TRect(11, 1, 53, 2)));
    textInput = new TInputLine(TRect(10, 2, 55, 3), textSize);
    insert(new THistory(TRect(55, 2, 58, 3), textInput, textHistoryId));
    // The last selectable view inserted: it has the focus when the dialog opens.
    insert(textInput);
    textInput->setData(const_cast<char*>(aText));  // setData only reads
    insert(new TLabel(TRect(1, 2, 10, 3), "PS text", textInput));
}

void PsEditDialog::handleEvent(TEvent& event)
{
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmCancel:
            if (inserted)
                message(window, evCommand, cmScheduleResume, nullptr);
            break;
        case cmInsertPs:
            insertText();
            clearEvent(event);
            break;
        default:
            break;
        }
    }
    TDialog::handleEvent(event);
}

void PsEditDialog::getText(char* text)
{
    textInput->getData(text);
    text[textSize - 1] = '\0';
}

void PsEditDialog::insertText()
{
    std::memcpy(insertRequest.texts, textInput->data, textSize);
    insertRequest.texts[textSize - 1] = '\0';
    insertRequest.length = static_cast<std::uint16_t>(std::strlen(insertRequest.texts) + 1);
    queuePsRequest(&insertRequest);
    inserted = 1;
    message(window, evCommand, cmScheduleHold, nullptr);
    message(TProgram::application, evBroadcast, cmPsListQueued, nullptr);
}

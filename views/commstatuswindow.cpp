// CommStatusWindow: counters, current status and last error of the link.
#include "views/commstatuswindow.h"

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "tv/tstatictext.h"

CommCounterView::CommCounterView(short x, short y) : TextOutView(x, y, 47, 30)
{
    readback = false;  // the link's counters: good whether the coder answers or not
}

CommCounterView::~CommCounterView() = default;

void CommCounterView::showCounters()
{
    *this << "req:" << requests << " items OK:" << itemsOk;
    if (errors != 0)
        *this << " errors:" << errors;
    update();
}

CommStatusWindow::CommStatusWindow(short x) : TDialog(TRect(x, 0, x + 50, 5), "Communication status")
{
    counters = new CommCounterView(2, 1);
    insert(counters);
    insert(new TStaticText(TRect(2, 2, 19, 3), "Current status"));
    currentStatus = new TextOutView(19, 2, 30, 29);
    currentStatus->readback = false;  // the link's own state, not the coder's
    insert(currentStatus);
    insert(new TStaticText(TRect(2, 3, 19, 4), "Last error"));
    lastError = new TextOutView(19, 3, 30, 29);
    lastError->readback = false;
    insert(lastError);
}

CommStatusWindow::~CommStatusWindow() = default;

void CommStatusWindow::handleEvent(TEvent& event)
{
    TDialog::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;
    switch (event.message.command) {
    case cmCommState: {
        if (++counters->requests == 0) {
            // After 2^32 cycles all three counters start afresh together.
            counters->errors = 0;
            counters->itemsOk = 0;
        }
        counters->showCounters();
        // Link state 1 opens a cycle only when the one before it completed.
        // Good items alone prove nothing: a coder whose every reply breaks
        // half-way still delivers a few intact items each cycle.
        const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr);
        if (notice != nullptr && notice->code == itemvalue::linkOk && okShown == 0) {
            okShown = 1;
            *currentStatus << "*** Communication OK ***";
            currentStatus->update();
        }
        break;
    }
    case cmCommReply:
    case cmCommExtReply:
        ++counters->itemsOk;
        counters->showCounters();
        break;
    case cmCommError: {
        ++counters->errors;
        counters->showCounters();
        okShown = 0;
        // The link passes a static error text; a missing one shows as blank.
        const char* text = static_cast<const char*>(event.message.infoPtr);
        if (text == nullptr)
            text = "";
        *currentStatus << text;
        currentStatus->update();
        *lastError << text;
        lastError->update();
        break;
    }
    default:
        break;
    }
}

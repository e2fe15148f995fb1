#include "rdsctl/rdssettingswindow.h"

#include <cstring>

#include "link/codervalues.h"
#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/itemcodes.h"
#include "link/txrequest.h"
#include "link/aflistrequest.h"
#include "rdsctl/aflistview.h"
#include "rdsctl/afmodebuttons.h"
#include "rdsctl/clustermark.h"
#include "rdsctl/ltdinputline.h"
#include "views/piinputline.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tlabel.h"
#include "tv/tscrollbar.h"
#include "views/numericinputline.h"
#include "views/onoffindicator.h"
#include "views/shellcommands.h"
#include "views/statusnotes.h"
#include "views/textoutview.h"
#include "views/valuecheck.h"

namespace {

constexpr ushort infoColor = 30;

// The window's requests, one of each kind for the whole run. They are made
// on first use and never destroyed: at program end the communication task
// may still be in the middle of one of their frames while static objects go.
struct SettingsRequests {
    ValueRequest pi{item::pi};
    ValueRequest ltd{item::localTimeDiff};
    CodeRequest tp{item::tp};
    CodeRequest di{item::decoderInfo};
    AfListRequest afList;
};

SettingsRequests& requests()
{
    static SettingsRequests* r = new SettingsRequests;
    return *r;
}

}  // namespace

RdsSettingsWindow::RdsSettingsWindow() : TDialog(TRect(1, 2, 76, 21), "RDS Settings")
{
    piInput = new PiInputLine(43, 1);
    insert(piInput);
    insert(new TLabel(TRect(34, 1, 43, 2), "P~I~ code", piInput));
    piReadout = new TextOutView(51, 1, 5, infoColor);
    piReadout->setf(std::ios::hex, std::ios::basefield);
    *piReadout << "****";
    piReadout->update();
    insert(piReadout);

    tpBox = new TCheckBoxes(TRect(35, 3, 58, 4), new TSItem("~T~raffic Programme", nullptr));
    insert(tpBox);
    tpIndicator = new OnOffIndicator(58, 3, 1, 3, infoColor);
    insert(tpIndicator);

    ltdInput = new LtdInputLine(58, 5);
    insert(ltdInput);
    ltdMeaning = new TextOutView(58, 4, 17, 6);
    ltdMeaning->readback = false;
    insert(ltdMeaning);
    ltdInput->meaning = ltdMeaning;
    ltdInput->showMeaning();
    insert(new TLabel(TRect(34, 5, 58, 6), "Local time difference", ltdInput));
    ltdReadout = new TextOutView(65, 5, 7, infoColor);
    *ltdReadout << "******";
    ltdReadout->update();
    insert(ltdReadout);

    diBoxes = new TCheckBoxes(TRect(2, 2, 28, 6),
        new TSItem("Stereo (d0)",
        new TSItem("Artifitial head (d1)",
        new TSItem("Compressed (d2)",
        new TSItem("Unused (d3)", nullptr)))));
    insert(diBoxes);
    insert(new TLabel(TRect(2, 1, 22, 2), "~D~ecoder info bits", diBoxes));
    diIndicator = new OnOffIndicator(28, 2, 4, 3, infoColor);
    insert(diIndicator);

    // Height -1: the frame draws a line across row 6, joined to its sides.
    auto* divider = new TView(TRect(1, 7, 75, 6));
    divider->options = ofFramed;
    insert(divider);

    auto* afBar = new TScrollBar(TRect(27, 13, 74, 14));
    afList = new AfListView(TRect(11, 14, 74, 18), 8, afBar, true);
    insert(afList);
    insert(afBar);
    insert(new TLabel(TRect(1, 13, 26, 14), "Alternative ~F~requencies", afList));
    insert(new AfModeButtons(TRect(1, 14, 10, 18)));

    auto* coderBar = new TScrollBar(TRect(11, 7, 74, 8));
    insert(coderBar);
    coderAfList = new CoderAfListView(TRect(11, 8, 74, 12), 8, coderBar);
    insert(coderAfList);

    insert(new TButton(TRect(63, 1, 74, 3), "~S~end", cmSend, bfNormal));
    inStep();
}

// Every control shows what the coder has, as far as the window knows.
void RdsSettingsWindow::inStep()
{
    piHeld_.inStep(piInput->data);
    ltdHeld_.inStep(ltdInput->data);
    tpHeld_.inStep(tpBox->value);
    diHeld_.inStep(diBoxes->value);
    afHeld_.inStep(afCodes());
}

std::vector<std::uint8_t> RdsSettingsWindow::afCodes() const
{
    return {afList->codes, afList->codes + afList->count};
}

RdsSettingsWindow::~RdsSettingsWindow() = default;

void RdsSettingsWindow::handleEvent(TEvent& event)
{
    TDialog::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;
    switch (event.message.command) {
    case cmCommReply:
        // Left uncleared: every other window hears it too.
        if (const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr))
            showReport(notice->code, notice->data);
        break;
    case cmSend:
        send();
        clearEvent(event);
        break;
    default:
        break;
    }
}

void RdsSettingsWindow::showReport(std::uint16_t code, void* data)
{
    // Each report takes its control only while the operator's change of it,
    // if any, has reached the coder.
    SettingsRequests& r = requests();
    if (code == item::afList) {
        if (data != nullptr) {
            if (!afHeld_.holds(afCodes(), r.afList)) {
                afList->setData(data);
                afHeld_.inStep(afCodes());
            }
            coderAfList->setData(data);
        }
    } else if (code == item::pi) {
        if (data != nullptr) {
            std::uint16_t p;
            std::memcpy(&p, data, sizeof p);
            if (!piHeld_.holds(piInput->data, r.pi)) {
                piInput->setValue(p);
                piHeld_.inStep(piInput->data);
            }
            *piReadout << p;
            piReadout->update();
        }
    } else if (code == item::localTimeDiff) {
        if (data != nullptr) {
            std::int16_t d;
            std::memcpy(&d, data, sizeof d);
            if (!ltdHeld_.holds(ltdInput->data, r.ltd)) {
                ltdInput->setValue(d);
                ltdInput->showMeaning();
                ltdHeld_.inStep(ltdInput->data);
            }
            *ltdReadout << d;
            ltdReadout->update();
        }
    } else if (item::tpRange.contains(code)) {
        const bool tp = (code & 1) != 0;
        tpIndicator->show(0, tp);
        if (!tpHeld_.holds(tpBox->value, r.tp)) {
            setClusterMark(tpBox, 0, tp);
            tpHeld_.inStep(tpBox->value);
        }
    } else if (item::decoderInfoRange.contains(code)) {
        const bool take = !diHeld_.holds(diBoxes->value, r.di);
        for (int i = 0; i < 4; ++i) {
            const bool bit = (code & (1u << i)) != 0;
            diIndicator->show(i, bit);
            if (take)
                setClusterMark(diBoxes, i, bit);
        }
        if (take)
            diHeld_.inStep(diBoxes->value);
    }
}

void RdsSettingsWindow::send()
{
    if (!checkRange(*ltdInput, "Local time difference", codervalue::ltdMin, codervalue::ltdMax))
        return;
    const std::string afProblem = codervalue::afListProblem(afList->codes, afList->count);
    if (!afProblem.empty()) {
        statusMessage(afProblem);
        return;
    }
    SettingsRequests& r = requests();
    r.pi.value = static_cast<std::uint16_t>(piInput->value & 0xFFFF);
    queueRequest(&r.pi);
    r.ltd.value = static_cast<std::uint16_t>(ltdInput->value);
    queueRequest(&r.ltd);
    r.tp.value = tpBox->mark(0) ? 1 : 0;
    queueRequest(&r.tp);
    std::uint16_t bits = 0;
    for (int i = 0; i < 4; ++i)
        if (diBoxes->mark(i))
            bits |= static_cast<std::uint16_t>(1u << i);
    r.di.value = bits;
    queueRequest(&r.di);
    // Stored whole: a frame already on its way keeps the copy it began with.
    afList->getData(&r.afList.data);
    queueRequest(&r.afList);
    inStep();
}

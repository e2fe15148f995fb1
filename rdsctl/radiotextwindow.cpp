// The radio text window: texts A and B and the A/B flag.
#include "rdsctl/radiotextwindow.h"

#include <cstring>
#include <string>

#include "link/commnotice.h"
#include "link/commtask.h"
#include "rdsctl/clustermark.h"
#include "tv/tbutton.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tradiobuttons.h"
#include "views/reportedvalues.h"
#include "views/shellcommands.h"
#include "views/textoutview.h"

namespace {

constexpr std::size_t textMax = 64;
constexpr std::size_t shortText = 32;
constexpr char fullBlock = '\xDB';
constexpr char notYetReported = '\x13';

// Blank-pads a sent text from its end through the last of its 65 bytes.
void padText(char (&text)[65])
{
    const std::size_t n = strnlen(text, sizeof text);
    std::memset(text + n, ' ', sizeof text - n);
}

}  // namespace

RadioTextRequests& radioTextRequests()
{
    // Never destroyed: at program end the link may still hold them.
    static RadioTextRequests* requests = new RadioTextRequests;
    return *requests;
}

RadioTextWindow::RadioTextWindow() : TDialog(TRect(0, 1, 76, 12), "Radio Text")
{
    options |= ofCenterY;

    textAInput = new TInputLine(TRect(8, 1, 74, 2), 65);
    insert(textAInput);
    insert(new TLabel(TRect(1, 1, 8, 2), "Text~A~", textAInput));
    textAReadout = new TextOutView(9, 2, 65, 30);
    insert(textAReadout);
    textBInput = new TInputLine(TRect(8, 4, 74, 5), 65);
    insert(textBInput);
    insert(new TLabel(TRect(1, 4, 8, 5), "Text~B~", textBInput));
    textBReadout = new TextOutView(9, 5, 65, 30);
    insert(textBReadout);
    flagButtons = new TRadioButtons(TRect(19, 8, 33, 9), new TSItem("A", new TSItem("B", nullptr)));
    insert(flagButtons);
    insert(new TLabel(TRect(1, 8, 19, 9), "TextA/TextB ~F~lag", flagButtons));
    flagReadout = new TextOutView(33, 8, 3, 30);
    insert(flagReadout);
    insert(new TButton(TRect(46, 8, 62, 10), "~S~end", cmSend, bfDefault));

    const std::string unreported(textMax, notYetReported);
    for (TextOutView* readout : {textAReadout, textBReadout}) {
        *readout << unreported;
        readout->update();
    }
    *flagReadout << " *";
    flagReadout->update();
    textAHeld_.inStep(textAInput->data);
    textBHeld_.inStep(textBInput->data);
    flagHeld_.inStep(flagButtons->value);
}

RadioTextWindow::~RadioTextWindow() = default;

Boolean RadioTextWindow::valid(ushort command)
{
    if (command == cmValid)
        return dataSize() == sizeof(RadioTextData);
    return TDialog::valid(command);
}

void RadioTextWindow::handleEvent(TEvent& event)
{
    TDialog::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;
    if (event.what == evBroadcast && event.message.command == cmCommReply) {
        // Not cleared: every window sees the same broadcasts.
        const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr);
        if (notice == nullptr)
            return;
        const std::uint16_t code = notice->code;
        if (code >= item::textA32 && code <= item::textB64 && notice->data != nullptr) {
            showText(code, static_cast<const char*>(notice->data));
        } else if (item::abFlagRange.contains(code)) {
            if (!flagHeld_.holds(flagButtons->value, radioTextRequests().abFlag)) {
                setClusterMark(flagButtons, code & 1, True);
                flagHeld_.inStep(flagButtons->value);
            }
            *flagReadout << ((code & 1) ? " B" : " A");
            flagReadout->update();
        }
    } else if (event.what == evCommand && event.message.command == cmSend) {
        if (dataSize() != sizeof(RadioTextData))
            return;
        send();
        clearEvent(event);
    }
}

void RadioTextWindow::showText(std::uint16_t code, const char* payload)
{
    const std::size_t n = code <= item::textB32 ? shortText : textMax;
    const bool b = (code & 1) != 0;
    TextOutView* readout = b ? textBReadout : textAReadout;
    TInputLine* input = b ? textBInput : textAInput;
    HeldControl<std::string>& held = b ? textBHeld_ : textAHeld_;
    const TxRequest& request = b ? radioTextRequests().textB : radioTextRequests().textA;

    // A copy in a zeroed buffer of 65 bytes: a 32-character text ends well
    // inside it, and the payload is left behind when the broadcast ends.
    char text[textMax + 1] = {};
    std::memcpy(text, payload, n);

    readout->write(text, static_cast<std::streamsize>(n));
    for (std::size_t i = n; i < textMax; ++i)
        *readout << fullBlock;
    readout->update();

    // The input line gets the text without its trailing blanks.
    if (held.holds(input->data, request))
        return;
    for (std::size_t i = n; i-- > 0;) {
        if (text[i] == ' ')
            text[i] = '\0';
        else if (text[i] != '\0')
            break;
    }
    showReportedText(*input, text);
    held.inStep(input->data);
}

void RadioTextWindow::send()
{
    RadioTextRequests& r = radioTextRequests();
    // The requests copy their text when their frame begins: a frame on the
    // wire now goes out whole, and this text in a frame of its own after it.
    std::memset(&r.data, 0, sizeof r.data);
    getData(&r.data);
    r.textA.code = strnlen(r.data.textA, sizeof r.data.textA) <= shortText ? item::textA32 : item::textA64;
    r.textB.code = strnlen(r.data.textB, sizeof r.data.textB) <= shortText ? item::textB32 : item::textB64;
    r.abFlag.value = r.data.flag;
    padText(r.data.textA);
    padText(r.data.textB);
    queueRequest(&r.textA);
    queueRequest(&r.textB);
    queueRequest(&r.abFlag);
    textAHeld_.inStep(textAInput->data);
    textBHeld_.inStep(textBInput->data);
    flagHeld_.inStep(flagButtons->value);
}

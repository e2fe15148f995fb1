#include "rdsctl/afeditwindow.h"

#include <ostream>

#include "link/codervalues.h"
#include "rdsctl/afcode.h"
#include "rdsctl/afcodeinputline.h"
#include "rdsctl/afeditcommands.h"
#include "rdsctl/aflistview.h"
#include "tv/tbutton.h"
#include "tv/tkeys.h"
#include "tv/tlabel.h"
#include "views/statusnotes.h"
#include "views/textoutview.h"

namespace {

constexpr uchar vertical = 0xB3;  // the single vertical line of code page 437

bool isCode(std::int16_t n)
{
    return n >= 0 && n <= 255;
}

// A button of the editor. It does not take the editor's focus when clicked,
// so the entry stays the editor's current view.
TButton* button(short x1, short y1, short x2, short y2, const char* title, ushort command, ushort flags = bfNormal)
{
    auto* b = new TButton(TRect(x1, y1, x2, y2), title, command, flags);
    b->options &= static_cast<ushort>(~ofSelectable);
    return b;
}

// The "Entered:" text: the code on offer by name, frequency, decimal and
// hexadecimal value, with a blank at each end.
void writeEntered(std::ostream& os, std::int16_t entered, std::int16_t context)
{
    if (!isCode(entered)) {
        os << " <<NONE>> ";
        return;
    }
    const auto code = static_cast<std::uint8_t>(entered);
    char name[16];
    FixedOutBuf nameBuf(name, sizeof name - 1);
    std::ostream nameStream(&nameBuf);
    writeAfCode(nameStream, {code, context, cmShowCode});
    name[nameBuf.count()] = '\0';

    os << ' ';
    if (name[0] != '\0') {
        os << name << static_cast<char>(vertical);
        if (entered >= 1 && entered <= codervalue::afLastVhf)
            writeAfCode(os, {code, context, cmShowHz}) << "Hz";
        os << static_cast<char>(vertical);
        writeAfCode(os, {code, context, cmShowDec}) << ' ';
        writeAfCode(os, {code, context, cmShowHex});
    } else {
        os << "! ";
        writeAfCode(os, {code, context, cmShowDec}) << ' ';
        writeAfCode(os, {code, context, cmShowHex}) << " !";
    }
    os << ' ';
}

}  // namespace

AfEditWindow::AfEditWindow(short x, short y)
    : TWindow(TRect(x, y, x + 40, y + 11), "Alternate Frequency", wnNoNumber)
{
    dragMode |= dmLimitAll;

    auto* divider = new TView(TRect(1, 1, 39, 4));
    divider->options = ofFramed;  // the frame draws the line under the top row of buttons
    insert(divider);
    insert(button(1, 1, 12, 3, "~I~nsert", cmAfInsert, bfDefault));
    insert(button(14, 1, 25, 3, "~R~eplace", cmAfReplace));
    insert(button(27, 1, 38, 3, "~D~elete", cmAfDelete));
    insert(button(1, 5, 11, 7, "~F~iller", cmAfFiller));
    insert(button(11, 5, 21, 7, "~N~um", cmAfNum));
    insert(button(21, 5, 31, 7, "~L~F/MF", cmAfLfMf));
    insert(button(1, 7, 11, 9, "+0.0~2~5", cmAfPlus25));
    insert(button(11, 7, 21, 9, "+0.0~5~0", cmAfPlus50));
    insert(button(21, 7, 31, 9, "+0.0~7~5", cmAfPlus75));
    insert(button(31, 6, 38, 10, "~O~ld", cmAfOld));
    entry = new AfCodeInputLine(22, 9);
    insert(entry);  // the last selectable view: the window's current view
    insert(new TLabel(TRect(1, 9, 22, 10), "Enter ~A~F (decimal):", entry));
}

AfEditWindow::~AfEditWindow()
{
    // Destroyed by the dialog while inserted: the list must not touch it again.
    if (list != nullptr)
        list->editor = nullptr;
}

void AfEditWindow::draw()
{
    TGroup::draw();
    char text[81];
    FixedOutBuf buf(text, sizeof text - 1);
    std::ostream os(&buf);
    // A frequency typed shows as typed: an LF/MF one as the kHz it goes in
    // as, an FM one in MHz even where the list would take its code as kHz
    // (it does not go in there).
    constexpr std::int16_t lfMf = codervalue::afLfMf;
    std::int16_t shownContext = context;
    if (enteredKind == afLfMfEntry)
        shownContext = lfMf;
    else if (enteredKind == afVhfEntry && context == lfMf)
        shownContext = -1;
    writeEntered(os, entered, shownContext);
    text[buf.count()] = '\0';
    writeStr(2, 3, "Entered:", 6);
    writeStr(11, 3, text, 30);
}

ushort AfEditWindow::dataSize()
{
    return 0;
}

void AfEditWindow::getData(void*) {}

void AfEditWindow::setData(void*) {}

TPalette& AfEditWindow::getPalette() const
{
    return TView::getPalette();  // empty: the dialog's colours
}

void AfEditWindow::eventError(TEvent& event)
{
    if ((event.what & evMessage) != 0 && event.message.command == cmAfCode)
        return;
    TWindow::eventError(event);
}

void AfEditWindow::forward(ushort command, std::int16_t code)
{
    pending = command;
    deliverEvent(owner, evCommand, command, afCodeInfo(code, afKeepContext));
    pending = 0;
}

void AfEditWindow::insertOrReplace(ushort command)
{
    constexpr std::int16_t lfMf = codervalue::afLfMf;
    const std::int16_t code = entered;
    if (enteredKind == afVhfEntry && context == lfMf) {
        statusMessage("An FM frequency cannot follow LF/MF");
        return;
    }
    if (enteredKind == afLfMfEntry && context != lfMf) {
        if (command == cmAfReplace) {
            statusMessage("An LF/MF frequency follows LF/MF: Insert puts in both");
            return;
        }
        forward(cmAfInsert, lfMf);   // the list offers its focused item then
    }
    forward(command, code);
}

void AfEditWindow::takeCode(std::int32_t info)
{
    entered = afInfoCode(info);
    if (!isCode(entered)) {
        for (ushort command : {cmAfInsert, cmAfReplace})
            if (commandEnabled(command))
                disabled += command;
        disableCommands(disabled);
    } else {
        enableCommands(disabled);
        disabled -= cmAfInsert;
        disabled -= cmAfReplace;
    }
    const std::int16_t ctx = afInfoContext(info);
    enteredKind = ctx == afVhfEntry || ctx == afLfMfEntry ? ctx : afKeepContext;
    if (ctx >= -1)
        context = ctx;
    showCommands();
    drawView();
}

void AfEditWindow::showCommands()
{
    // At once, not at the next idle pass: a code typed and Enter pressed in
    // one go (typeahead, a paste) must find "~I~nsert" enabled already.
    message(this, evBroadcast, cmCommandSetChanged, nullptr);
}

void AfEditWindow::handleEvent(TEvent& event)
{
    if (event.what == evKeyDown) {
        switch (event.keyDown.keyCode) {
        case kbEsc:
            clearEvent(event);
            if (owner != nullptr)
                owner->selectNext(False);  // the list loses the selection and takes this window away
            return;
        case kbTab:
        case kbShiftTab:
            return;  // the dialog's: our own focus never leaves the entry
        default:
            break;
        }
    }

    TWindow::handleEvent(event);
    if ((event.what & evMessage) == 0 || event.message.command == pending)
        return;

    switch (event.message.command) {
    case cmAfInsert:
    case cmAfReplace:
        if (isCode(entered))
            insertOrReplace(event.message.command);
        clearEvent(event);
        break;
    case cmAfDelete:
        forward(cmAfDelete, entered);
        clearEvent(event);
        break;
    case cmAfCode:
        takeCode(event.message.infoLong);
        clearEvent(event);
        break;
    case cmAfOld:
        pending = cmAfOld;
        message(owner, evCommand, cmAfOld, this);
        pending = 0;
        clearEvent(event);
        break;
    default:
        break;
    }
}

#include "rdsctl/aflistview.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "rdsctl/afcode.h"
#include "rdsctl/afeditwindow.h"
#include "tv/tgroup.h"
#include "views/textoutview.h"

namespace {

constexpr std::uint16_t capacity = AfListData::capacity;

bool isDisplayMode(ushort command)
{
    return command == cmShowCode || command == cmShowHz || command == cmShowDec || command == cmShowHex;
}

bool isCode(std::int16_t n)
{
    return n >= 0 && n <= 255;
}

}  // namespace

AfListView::AfListView(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar, bool withEditor)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar), codes{}
{
    setRange(1);  // the empty slot
    if (!withEditor)
        return;
    editor = new AfEditWindow(13, 1);
    editor->list = this;
    editor->flags = 0;
    editor->options |= ofPreProcess;
    editor->options &= static_cast<ushort>(~ofSelectable);
    // Shown as active while the focus stays on the list; and focus() on one
    // of its views never asks the dialog to select it.
    editor->setState(sfSelected, True);
    offerItem(this, editor, 0);
    message(editor, evBroadcast, cmCommandSetChanged, nullptr);
}

AfListView::~AfListView()
{
    if (editor == nullptr)
        return;
    // Not in the owner any more, as a rule (the list lost the selection when
    // it was hidden); if it still is, it is taken out without a redraw: the
    // list goes only with its dialog.
    editor->list = nullptr;
    if (editor->owner != nullptr) {
        editor->owner->removeView(editor);
        editor->owner = nullptr;
    }
    delete editor;
}

ushort AfListView::dataSize()
{
    return sizeof(AfListData);
}

void AfListView::getData(void* rec)
{
    if (rec == nullptr)
        return;
    auto* out = static_cast<unsigned char*>(rec);
    std::memcpy(out + offsetof(AfListData, count), &count, sizeof count);
    std::memcpy(out + offsetof(AfListData, codes), codes, count);
}

void AfListView::setData(void* rec)
{
    if (rec == nullptr)
        return;
    const auto* in = static_cast<const unsigned char*>(rec);
    std::uint16_t n;
    std::memcpy(&n, in + offsetof(AfListData, count), sizeof n);
    n = std::min(n, capacity);
    const unsigned char* newCodes = in + offsetof(AfListData, codes);
    if (n == count && std::memcmp(codes, newCodes, n) == 0)
        return;  // the same list again: nothing to show anew
    std::memcpy(codes, newCodes, n);
    std::fill(codes + n, codes + capacity, std::uint8_t{0});
    count = n;
    setRange(static_cast<short>(count < capacity ? count + 1 : capacity));
    updateCommands();
    drawView();
}

void AfListView::focusItem(short item)
{
    TListViewer::focusItem(item);
    offerItem(this, editor, item);
}

void AfListView::setState(ushort aState, Boolean enable)
{
    const bool wasSelected = (state & sfSelected) != 0;
    TListViewer::setState(aState, enable);
    if (editor == nullptr || !(aState & sfSelected) || owner == nullptr)
        return;
    if (enable && !wasSelected) {
        owner->insert(editor);
        // insert() leaves a view as active as it was; the dialog may have
        // been activated since the editor last left it.
        editor->setState(sfActive, owner->getState(sfActive));
        updateCommands();  // and the buttons hear the command set (cmCommandSetChanged)
        editor->drawView();
    } else if (!enable && wasSelected && editor->owner != nullptr) {
        editor->owner->remove(editor);
    }
}

void AfListView::getText(char* dest, short item, short maxLen)
{
    if (dest == nullptr)
        return;
    dest[0] = '\0';
    if (item < 0 || item >= count || maxLen <= 0)
        return;
    FixedOutBuf buf(dest, static_cast<std::size_t>(maxLen));
    std::ostream os(&buf);
    const std::int16_t context = item == 0 ? std::int16_t{-1} : std::int16_t{codes[item - 1]};
    writeAfCode(os, {codes[item], context, mode});
    if (buf.count() == 0)
        os << '!' << static_cast<int>(codes[item]) << '!';  // a code without a name
    dest[buf.count()] = '\0';
}

void AfListView::updateCommands()
{
    if (editor == nullptr)
        return;
    const bool onCode = focused >= 0 && focused < count;
    const bool offered = isCode(editor->entered);
    const bool room = count < capacity;
    TCommandSet on, off;
    (onCode ? on : off) += cmAfDelete;
    (onCode && offered ? on : off) += cmAfReplace;
    (room && offered ? on : off) += cmAfInsert;
    enableCommands(on);
    disableCommands(off);
    // What the editor holds back for want of a code, and gives back when one
    // is offered.
    editor->disabled = TCommandSet();
    if (!offered) {
        if (onCode)
            editor->disabled += cmAfReplace;
        if (room)
            editor->disabled += cmAfInsert;
    }
    editor->showCommands();
}

void AfListView::insertCode(std::uint8_t code)
{
    if (count == capacity)
        return;
    const int at = std::clamp<int>(focused, 0, count);
    std::memmove(codes + at + 1, codes + at, static_cast<std::size_t>(count - at));
    codes[at] = code;
    ++count;
    if (count < capacity) {
        // The focus stays on the item it was on, now one further down, so
        // that the next Insert lands behind the new code.
        setRange(static_cast<short>(count + 1));
        focusItem(static_cast<short>(at + 1));
    }
    // A full list keeps its range of 1024: the focus stays on the new code.
    updateCommands();
    drawView();
}

void AfListView::replaceCode(std::uint8_t code)
{
    if (focused >= 0 && focused < count) {
        codes[focused] = code;
        drawView();
    }
}

void AfListView::deleteCode()
{
    if (count == 0 || focused < 0 || focused >= count)
        return;
    std::memmove(codes + focused, codes + focused + 1, static_cast<std::size_t>(count - focused - 1));
    const bool wasFull = count == capacity;
    --count;
    codes[count] = 0;
    // A full list keeps its range: the 1024th item is the empty slot again.
    if (!wasFull)
        setRange(static_cast<short>(count + 1));
    offerItem(this, editor, focused);
    updateCommands();
    drawView();
}

void AfListView::handleEvent(TEvent& event)
{
    TListViewer::handleEvent(event);
    if ((event.what & evMessage) == 0)
        return;
    const ushort command = event.message.command;
    if (isDisplayMode(command)) {
        // Every list of the dialog takes the mode: the broadcast goes on.
        mode = command;
        drawView();
        return;
    }
    switch (command) {
    case cmAfInsert:
        insertCode(static_cast<std::uint8_t>(event.message.infoLong & 0xFF));
        clearEvent(event);
        break;
    case cmAfReplace:
        replaceCode(static_cast<std::uint8_t>(event.message.infoLong & 0xFF));
        clearEvent(event);
        break;
    case cmAfDelete:
        deleteCode();
        clearEvent(event);
        break;
    case cmAfOld:
        if (editor != nullptr && event.message.infoPtr == editor) {
            offerItem(this, editor, focused);
            clearEvent(event);
        }
        break;
    case cmCommandSetChanged:
        updateCommands();  // a modal run may have put back an older set
        break;
    default:
        break;
    }
}

void offerItem(AfListView* list, AfEditWindow* window, short index)
{
    if (window == nullptr || list == nullptr)
        return;
    list->updateCommands();
    if (index >= 0 && index < list->count) {
        const std::int16_t context = index == 0 ? std::int16_t{-1} : std::int16_t{list->codes[index - 1]};
        deliverEvent(window, evBroadcast, cmAfCode, afCodeInfo(list->codes[index], context));
    } else {
        // The empty slot: what is typed there goes in after the last code.
        const std::int16_t context = list->count == 0 ? std::int16_t{-1} : std::int16_t{list->codes[list->count - 1]};
        deliverEvent(list->editor, evBroadcast, cmAfCode, afCodeInfo(afNoCode, context));
    }
}

// ---------------------------------------------------------------- CoderAfListView

CoderAfListView::CoderAfListView(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar)
    : AfListView(bounds, aNumCols, aScrollBar, false)
{
}

void CoderAfListView::handleEvent(TEvent& event)
{
    if ((event.what & evMessage) != 0 && isDisplayMode(event.message.command))
        AfListView::handleEvent(event);
    else
        TListViewer::handleEvent(event);
}

void CoderAfListView::setState(ushort aState, Boolean enable)
{
    TListViewer::setState(aState, enable);
}

void CoderAfListView::focusItem(short item)
{
    TListViewer::focusItem(item);
}

TPalette& CoderAfListView::getPalette() const
{
    static TPalette palette("\x1E\x1E\x1E\x1E\x1E", 5);
    return palette;
}

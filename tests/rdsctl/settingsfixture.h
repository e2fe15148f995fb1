// The RDS settings window alone on the desktop of the in-memory test
// application, with helpers that drive the real event loop and read the
// window's cells. The link does not run here (the test application's idle
// does not resume the communication task): reports are broadcast by hand,
// as the task would send them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "link/commnotice.h"
#include "rdsctl/afcodeinputline.h"
#include "rdsctl/afeditwindow.h"
#include "link/aflistdata.h"
#include "rdsctl/aflistview.h"
#include "rdsctl/rdssettingswindow.h"
#include "rdsctl/ltdinputline.h"
#include "views/piinputline.h"
#include "tests/tv/tvfixture.h"
#include "tv/tbutton.h"
#include "tv/tkeys.h"
#include "views/numericinputline.h"

class SettingsWindowTest : public TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        win = new RdsSettingsWindow;
        app->deskTop->insert(win);
    }

    // Run the event loop until the queued input is used up.
    void run() { app->run(); }
    void keys(std::initializer_list<ushort> codes)
    {
        for (ushort k : codes)
            be->pushKey(k);
        run();
    }
    void type(const std::string& s)
    {
        be->pushText(s);
        run();
    }
    // Screen position of a cell of the window (the desktop starts at row 1).
    TPoint at(int x, int y) const { return {win->origin.x + x, win->origin.y + 1 + y}; }
    // A cell of the editor, which sits at (13, 1) in the window.
    TPoint inEditor(int x, int y) const { return at(13 + x, 1 + y); }
    void clickAt(TPoint p)
    {
        be->pushMouse(evMouseDown, p, mbLeftButton);
        be->pushMouse(evMouseUp, p);
        run();
    }
    void click(int x, int y) { clickAt(at(x, y)); }
    // What the window shows at (x, y), len cells, as UTF-8.
    std::string shown(int x, int y, int len)
    {
        TPoint p = at(x, y);
        return u(text(p.x, p.y, len));
    }
    std::string shownInEditor(int x, int y, int len) { return shown(13 + x, 1 + y, len); }

    // A report as the communication task broadcasts it.
    void report(std::uint16_t code, void* data = nullptr)
    {
        CommNotice n{code, data};
        EXPECT_EQ(message(app.get(), evBroadcast, cmCommReply, &n), nullptr) << "report cleared";
    }
    void reportList(const std::vector<std::uint8_t>& codes)
    {
        AfListData d{};
        d.count = static_cast<std::uint16_t>(codes.size());
        for (std::size_t i = 0; i < codes.size(); ++i)
            d.codes[i] = codes[i];
        report(1, &d);
    }

    AfListView* list() const { return win->afList; }
    AfEditWindow* editor() const { return win->afList->editor; }
    bool editorShown() const { return editor() != nullptr && editor()->owner == win; }
    std::vector<std::uint8_t> codes(const AfListView* l) const
    {
        return std::vector<std::uint8_t>(l->codes, l->codes + l->count);
    }
    // The AF list's label hot key: the list is selected and the editor shows.
    void selectList() { keys({kbAltF}); }

    // The text of item i of the operator's list (window rows 14..17) or the
    // coder's (rows 8..11): both start at column 11, items run down 4 rows,
    // 8 cells a column of which 6 show text (a blank before, the line after).
    std::string afCell(int i) { return shown(12 + 8 * (i / 4), 14 + i % 4, 6); }
    std::string coderCell(int i) { return shown(12 + 8 * (i / 4), 8 + i % 4, 6); }
    // The mode buttons: "Code", "Hz", "Dec", "Hex" at rows 14..17.
    void clickMode(int item) { click(3, 14 + item); }

    TButton* editorButton(const std::string& title) const
    {
        for (TView* v = editor()->first(); v != nullptr; v = v->nextView())
            if (auto* b = dynamic_cast<TButton*>(v); b != nullptr && b->title == title)
                return b;
        return nullptr;
    }
    // Gray on the screen: the button's own state, as drawn.
    bool gray(const std::string& title) const { return (editorButton(title)->state & sfDisabled) != 0; }
    // Click an editor button by its title (its first row, inside the shadow).
    void clickButton(const std::string& title)
    {
        TButton* b = editorButton(title);
        clickAt(inEditor(b->origin.x + 2, b->origin.y));
    }
    std::string entryText() const { return editor()->entry->data; }
    // The "Entered:" line's text, 28 cells from its column.
    std::string entered() { return shownInEditor(11, 3, 28); }

    RdsSettingsWindow* win = nullptr;
};

// Pad a text with blanks to n characters (UTF-8 aware).
inline std::string padded(std::string s, std::size_t n)
{
    std::size_t chars = 0;
    for (char c : s)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (chars < n)
        s.append(n - chars, ' ');
    return s;
}

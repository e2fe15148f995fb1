// A gray dialog on the desktop of the in-memory test application, for the
// controls' tests, with helpers that drive the real event loop.
#pragma once
#include <initializer_list>
#include <string>

#include "tests/tv/tvfixture.h"
#include "tv/tdialog.h"
#include "tv/tkeys.h"

// UTF-8 of a CP437 string, for readable literals.
// Pad a UTF-8 text with blanks to n characters.
inline std::string pad(std::string s, std::size_t n)
{
    std::size_t chars = 0;
    for (char c : s)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (chars < n)
        s.append(n - chars, ' ');
    return s;
}

inline std::string u8(const std::string& cp437)
{
    std::string s;
    for (char c : cp437)
        s += cp437ToUtf8(static_cast<uchar>(c));
    return s;
}

class ControlsTest : public TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        dialog = new TDialog(TRect(0, 0, 60, 20), "Controls");
    }
    void TearDown() override
    {
        if (dialog->owner == nullptr)
            delete dialog;
        TvTest::TearDown();
    }
    // Windows are built first and then shown, as the programs do: the desktop
    // makes the dialog and its controls active. Every helper below opens it.
    void open()
    {
        if (dialog->owner == nullptr)
            app->deskTop->insert(dialog);
    }
    // Run the event loop until the queued input is used up.
    void run()
    {
        open();
        app->run();
    }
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
    // Screen position of a cell of the dialog (the desktop starts at row 1).
    TPoint at(int x, int y) const { return {dialog->origin.x + x, dialog->origin.y + 1 + y}; }
    void click(int x, int y, uchar flags = 0)
    {
        be->pushMouse(evMouseDown, at(x, y), mbLeftButton, flags);
        be->pushMouse(evMouseUp, at(x, y));
        run();
    }
    // What the dialog shows at (x, y), len cells, as UTF-8.
    std::string shown(int x, int y, int len)
    {
        open();
        TPoint p = at(x, y);
        return u8(text(p.x, p.y, len));
    }
    uchar attrAt(int x, int y)
    {
        open();
        TPoint p = at(x, y);
        return attr(p.x, p.y);
    }
    static TEvent broadcast(ushort command, void* info = nullptr)
    {
        TEvent e;
        e.what = evBroadcast;
        e.message.command = command;
        e.message.infoPtr = info;
        return e;
    }

    TDialog* dialog = nullptr;
};

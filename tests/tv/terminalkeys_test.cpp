// Terminal input as the BIOS and the PC mouse driver would report it.
#include <gtest/gtest.h>

#include <string>

#include "tv/backends/terminalkeys.h"

namespace {

struct KeyCase {
    const char* name;
    char32_t in;
    ushort keyCode;
    ushort state;
};

TEST(TerminalKeys, FunctionKeysByCursesNumber)
{
    struct Case {
        int n;
        ushort keyCode;
        ushort state;
    };
    static const Case cases[] = {
        {1, kbF1, 0}, {5, kbF5, 0}, {10, kbF10, 0}, {11, 0x8500, 0}, {12, 0x8600, 0},
        {13, kbShiftF1, kbShift}, {17, kbShiftF5, kbShift}, {22, kbShiftF10, kbShift}, {24, 0x8800, kbShift},
        {25, kbCtrlF1, kbCtrlShift}, {29, kbCtrlF5, kbCtrlShift}, {34, kbCtrlF10, kbCtrlShift},
        {41, kbCtrlF5, kbCtrlShift},  // Ctrl+Shift: the BIOS has no code of its own
        {49, kbAltF1, kbAltShift}, {53, kbAltF5, kbAltShift}, {58, kbAltF10, kbAltShift}, {60, 0x8C00, kbAltShift},
        {0, kbNoKey, 0}, {64, kbNoKey, 0}, {-1, kbNoKey, 0},
    };
    for (const auto& c : cases) {
        const TTermKey k = functionKey(c.n);
        EXPECT_EQ(k.keyCode, c.keyCode) << "KEY_F(" << c.n << ")";
        if (c.keyCode != kbNoKey) {
            EXPECT_EQ(k.controlKeyState, c.state) << "KEY_F(" << c.n << ")";
        }
    }
}

TEST(TerminalKeys, TypedCharactersAndControlKeys)
{
    static const KeyCase cases[] = {
        {"a", U'a', 0x1E61, 0},         {"A", U'A', 0x1E41, 0},        {"1", U'1', 0x0231, 0},
        {"space", U' ', kbSpace, 0},    {"CR", 13, kbEnter, 0},        {"LF", 10, kbEnter, 0},
        {"DEL", 127, kbBack, 0},        {"BS", 8, kbBack, 0},          {"Tab", 9, kbTab, 0},
        {"Esc", 27, kbEsc, 0},          {"Ctrl-A", 1, kbCtrlA, kbCtrlShift},
        {"Ctrl-C", 3, kbCtrlC, kbCtrlShift}, {"Ctrl-E", 5, kbCtrlE, kbCtrlShift},
        {"Ctrl-S", 19, kbCtrlS, kbCtrlShift}, {"Ctrl-X", 24, kbCtrlX, kbCtrlShift},
        {"Ctrl-Y", 25, kbCtrlY, kbCtrlShift}, {"Ctrl-Z", 26, 0x2C1A, kbCtrlShift},
        {"NUL", 0, kbNoKey, 0},
        {"e acute", U'\u00E9', 0x82, 0}, {"sharp s", U'\u00DF', 0xE1, 0},
        {"euro", U'\u20AC', kbNoKey, 0}, {"smiley picture", U'\u263A', kbNoKey, 0},
    };
    for (const auto& c : cases) {
        const TTermKey k = typedCharKey(c.in);
        EXPECT_EQ(k.keyCode, c.keyCode) << c.name;
        EXPECT_EQ(k.controlKeyState, c.state) << c.name;
    }
}

TEST(TerminalKeys, CharactersAfterEscMeanAlt)
{
    static const KeyCase cases[] = {
        {"Alt-x", U'x', kbAltX, kbAltShift},     {"Alt-X", U'X', kbAltX, kbAltShift},
        {"Alt-i", U'i', kbAltI, kbAltShift},     {"Alt-r", U'r', kbAltR, kbAltShift},
        {"Alt-Space", U' ', kbAltSpace, kbAltShift}, {"Alt-1", U'1', kbAlt1, kbAltShift},
        {"Alt-0", U'0', kbAlt0, kbAltShift},     {"Alt-Minus", U'-', kbAltMinus, kbAltShift},
        {"Alt-Equal", U'=', kbAltEqual, kbAltShift}, {"Alt-Backspace", 127, 0x0E00, kbAltShift},
        {"Alt-e acute", U'\u00E9', 0x82, kbAltShift}, {"Alt-euro", U'\u20AC', kbNoKey, 0},
    };
    for (const auto& c : cases) {
        const TTermKey k = altCharKey(c.in);
        EXPECT_EQ(k.keyCode, c.keyCode) << c.name;
        EXPECT_EQ(k.controlKeyState, c.state) << c.name;
    }
}

// Feeds the body of one report (what follows "ESC [ <") at time t.
TSgrMouse::Step report(TSgrMouse& m, const std::string& body, std::int64_t t, TEvent& ev)
{
    m.begin();
    TSgrMouse::Step step = TSgrMouse::Step::More;
    for (char c : body) {
        step = m.feed(static_cast<unsigned char>(c), t, ev);
        if (step != TSgrMouse::Step::More)
            break;
    }
    return step;
}

TEST(TerminalMouse, PressDragReleaseInScreenCoordinates)
{
    TSgrMouse m;
    TEvent ev;
    ASSERT_EQ(report(m, "0;10;5M", 0, ev), TSgrMouse::Step::Event);
    EXPECT_EQ(ev.what, evMouseDown);
    EXPECT_EQ(ev.mouse.where, (TPoint{9, 4}));
    EXPECT_EQ(ev.mouse.buttons, mbLeftButton);
    EXPECT_EQ(ev.mouse.eventFlags, 0);

    ASSERT_EQ(report(m, "32;12;6M", 10, ev), TSgrMouse::Step::Event);
    EXPECT_EQ(ev.what, evMouseMove);
    EXPECT_EQ(ev.mouse.where, (TPoint{11, 5}));
    EXPECT_EQ(ev.mouse.buttons, mbLeftButton);
    EXPECT_EQ(ev.mouse.eventFlags, meMouseMoved);
    // A motion report for the cell we are already on says nothing new.
    EXPECT_EQ(report(m, "32;12;6M", 20, ev), TSgrMouse::Step::NoEvent);

    ASSERT_EQ(report(m, "0;12;6m", 30, ev), TSgrMouse::Step::Event);
    EXPECT_EQ(ev.what, evMouseUp);
    EXPECT_EQ(ev.mouse.where, (TPoint{11, 5}));
    EXPECT_EQ(ev.mouse.buttons, 0);
    EXPECT_EQ(m.buttons(), 0);
}

TEST(TerminalMouse, ButtonsModifiersAndReportsOfNoInterest)
{
    TSgrMouse m;
    TEvent ev;
    ASSERT_EQ(report(m, "2;1;1M", 0, ev), TSgrMouse::Step::Event);
    EXPECT_EQ(ev.mouse.buttons, mbRightButton);
    EXPECT_EQ(ev.mouse.where, (TPoint{0, 0}));
    ASSERT_EQ(report(m, "16;3;3M", 0, ev), TSgrMouse::Step::Event);  // Ctrl + left, right still held
    EXPECT_EQ(ev.mouse.buttons, mbLeftButton | mbRightButton);
    EXPECT_EQ(ev.mouse.controlKeyState, kbCtrlShift);
    ASSERT_EQ(report(m, "2;3;3m", 0, ev), TSgrMouse::Step::Event);
    EXPECT_EQ(ev.what, evMouseUp);
    EXPECT_EQ(ev.mouse.buttons, mbLeftButton);  // the one still held

    for (const char* ignored : {"64;5;5M", "65;5;5M", "1;5;5M", "1;5;5m", "35;7;7M"})
        EXPECT_EQ(report(m, ignored, 0, ev), TSgrMouse::Step::NoEvent) << ignored;
    EXPECT_EQ(m.buttons(), mbLeftButton);
}

TEST(TerminalMouse, GarbledReportsEndWithoutAnEvent)
{
    TSgrMouse m;
    TEvent ev;
    for (const char* bad : {"0;1x", ";1;1M", "0;;1M", "0;1;M", "0;1;1;1M", "0;1M", "aM"}) {
        EXPECT_EQ(report(m, bad, 0, ev), TSgrMouse::Step::Bad) << bad;
        EXPECT_FALSE(m.parsing()) << bad;
    }
    // Huge coordinates are capped, not overflowed.
    ASSERT_EQ(report(m, "0;99999999999999;1M", 0, ev), TSgrMouse::Step::Event);
    EXPECT_GT(ev.mouse.where.x, 9999);
    EXPECT_EQ(report(m, "0;0;0m", 0, ev), TSgrMouse::Step::Event);
    EXPECT_EQ(ev.mouse.where, (TPoint{0, 0}));
}

TEST(TerminalMouse, DoubleClickIsTwoQuickPressesAtOnePlace)
{
    struct Case {
        const char* name;
        const char* second;
        std::int64_t t;
        bool twice;
    };
    static const Case cases[] = {
        {"quick, same cell", "0;10;5M", 200, true},
        {"at the limit", "0;10;5M", TSgrMouse::doubleClickMs, true},
        {"too slow", "0;10;5M", TSgrMouse::doubleClickMs + 1, false},
        {"other cell", "0;11;5M", 200, false},
        {"other button", "2;10;5M", 200, false},
    };
    for (const auto& c : cases) {
        TSgrMouse m;
        TEvent ev;
        report(m, "0;10;5M", 0, ev);
        report(m, "0;10;5m", 50, ev);
        ASSERT_EQ(report(m, c.second, c.t, ev), TSgrMouse::Step::Event) << c.name;
        EXPECT_EQ(ev.mouse.eventFlags == meDoubleClick, c.twice) << c.name;
    }
    // A third quick press starts over.
    TSgrMouse m;
    TEvent ev;
    for (std::int64_t t : {0, 100, 200}) {
        report(m, "0;1;1M", t, ev);
        report(m, "0;1;1m", t + 10, ev);
    }
    report(m, "0;1;1M", 300, ev);
    EXPECT_EQ(ev.mouse.eventFlags, meDoubleClick);  // presses 3 and 4 pair up
}

TEST(TerminalMouse, HeldButtonRepeatsAfterTheDelayThenEveryTick)
{
    TSgrMouse m;
    TEvent ev;
    EXPECT_EQ(m.nextAutoMs(), -1);
    EXPECT_FALSE(m.autoRepeat(1000, ev));
    report(m, "0;4;4M", 1000, ev);
    EXPECT_EQ(m.nextAutoMs(), 1000 + TSgrMouse::repeatDelayMs);
    EXPECT_FALSE(m.autoRepeat(1000 + TSgrMouse::repeatDelayMs - 1, ev));
    ASSERT_TRUE(m.autoRepeat(1000 + TSgrMouse::repeatDelayMs, ev));
    EXPECT_EQ(ev.what, evMouseAuto);
    EXPECT_EQ(ev.mouse.where, (TPoint{3, 3}));
    EXPECT_EQ(ev.mouse.buttons, mbLeftButton);
    const std::int64_t next = 1000 + TSgrMouse::repeatDelayMs + TSgrMouse::autoRepeatMs;
    EXPECT_EQ(m.nextAutoMs(), next);
    EXPECT_FALSE(m.autoRepeat(next - 1, ev));
    EXPECT_TRUE(m.autoRepeat(next, ev));
    report(m, "0;4;4m", next + 1, ev);
    EXPECT_EQ(m.nextAutoMs(), -1);
    EXPECT_FALSE(m.autoRepeat(next + 1000, ev));
}

}  // namespace

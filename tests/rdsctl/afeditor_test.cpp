// The AF list and its editor in the RDS settings window, driven by keys and
// the mouse on the in-memory backend.
#include <gtest/gtest.h>

#include "rdsctl/afeditcommands.h"
#include "rdsctl/afmodebuttons.h"
#include "tests/rdsctl/settingsfixture.h"
#include "tv/tdesktop.h"
#include "tv/tscreen.h"
#include "tv/twindow.h"

namespace {

using Codes = std::vector<std::uint8_t>;

const std::string bar = "\xE2\x94\x82";  // the 0xB3 line, as UTF-8

Codes fullList()
{
    Codes c(1024);
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<std::uint8_t>(1 + i % 204);
    return c;
}

TEST_F(SettingsWindowTest, ANewListShowsOneEmptySlotAndNothingOnOffer)
{
    EXPECT_FALSE(editorShown()) << "the editor comes with the list's selection only";
    selectList();
    ASSERT_TRUE(editorShown());
    EXPECT_EQ(editor()->origin, TPoint(13, 1));
    EXPECT_EQ(shownInEditor(0, 0, 40), "╔════════ Alternate Frequency ═════════╗");
    EXPECT_EQ(shownInEditor(1, 3, 38), padded(" Entered:  <<NONE>> ", 38));
    EXPECT_EQ(list()->range, 1);
    EXPECT_EQ(afCell(0), padded("", 6));
    for (const char* b : {"~I~nsert", "~R~eplace", "~D~elete"})
        EXPECT_TRUE(gray(b)) << b;
    EXPECT_FALSE(gray("~F~iller"));
}

TEST_F(SettingsWindowTest, TypedCodesAreAppendedOnTheEmptySlot)
{
    selectList();
    type("87");
    EXPECT_FALSE(gray("~I~nsert"));
    keys({kbEnter});
    EXPECT_EQ(codes(list()), Codes{87});
    EXPECT_EQ(list()->focused, 1) << "the focus is on the empty slot again";
    EXPECT_EQ(entryText(), "");
    EXPECT_TRUE(gray("~I~nsert")) << "nothing on offer on the empty slot";
    type("88");
    keys({kbEnter});
    EXPECT_EQ(codes(list()), (Codes{87, 88}));
    EXPECT_EQ(afCell(0), padded("87", 6));
    EXPECT_EQ(afCell(1), padded("88", 6));

    // Typed ahead in one go, Enter right behind the digits.
    be->pushText("89\r90\r");
    run();
    EXPECT_EQ(codes(list()), (Codes{87, 88, 89, 90}));
}

TEST_F(SettingsWindowTest, ACodeAbove255IsRefused)
{
    selectList();
    type("30");
    type("0");
    EXPECT_EQ(entryText(), "30");
    EXPECT_EQ(editor()->entered, 30);
    EXPECT_EQ(editor()->entry->selStart, 0);
    EXPECT_EQ(editor()->entry->selEnd, 2) << "the text that came back is selected whole";
}

TEST_F(SettingsWindowTest, TheEnteredLineNamesTheCodeOnOffer)
{
    struct Case {
        std::int16_t code;
        std::int16_t context;
        std::string text;
    };
    const Case cases[] = {
        {1, -1, " 1" + bar + "87.6MHz" + bar + "1 0x1 "},
        {205, -1, " Filler" + bar + bar + "205 0xcd "},
        {251, -1, " ! 251 0xfb ! "},
        {16, 250, " 16" + bar + "531kHz" + bar + "16 0x10 "},
        {-1, -1, " <<NONE>> "},
    };
    selectList();
    for (const Case& c : cases) {
        deliverEvent(editor(), evBroadcast, cmAfCode, afCodeInfo(c.code, c.context));
        EXPECT_EQ(entered(), padded(c.text, 28)) << "code " << c.code;
        EXPECT_EQ(editor()->entered, c.code);
    }
}

TEST_F(SettingsWindowTest, FrequenciesGoInAsTheirCodes)
{
    struct Case {
        const char* name;
        Codes before;          // the list, with the focus on its empty slot
        const char* typed;     // then Enter
        std::string shown;     // the "Entered:" line before Enter
        Codes after;
    };
    const Case cases[] = {
        {"an FM frequency", {}, "89.3", " 18" + bar + "89.3MHz" + bar + "18 0x12 ", {18}},
        {"an LF/MF frequency, with its LF/MF code", {18}, "531k", " 16" + bar + "531kHz" + bar + "16 0x10 ",
         {18, 250, 16}},
        {"an LF/MF frequency after an LF/MF code", {250}, "549K", " 18" + bar + "549kHz" + bar + "18 0x12 ",
         {250, 18}},
        {"an FM frequency never after LF/MF", {250}, "89.3", " 18" + bar + "89.3MHz" + bar + "18 0x12 ", {250}},
        {"a code as before", {}, "89", " 89" + bar + "96.4MHz" + bar + "89 0x59 ", {89}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reportList(c.before);
        selectList();
        list()->focusItem(static_cast<short>(list()->count));   // the empty slot
        type(c.typed);
        EXPECT_EQ(entered(), padded(c.shown, 28));
        keys({kbEnter});
        EXPECT_EQ(codes(list()), c.after);
        // A fresh window for the next case: the operator's edits hold the
        // next report off.
        keys({kbEsc});
        app->deskTop->remove(win);
        delete win;
        win = new RdsSettingsWindow;
        app->deskTop->insert(win);
    }
}

TEST_F(SettingsWindowTest, AFrequencyOffTheRasterIsRefusedAsTyped)
{
    selectList();
    type("200");
    type("k");   // 200 kHz is none: 198 and 207 are
    EXPECT_EQ(entryText(), "200") << "the text before the key comes back";
    EXPECT_EQ(editor()->entered, 200) << "as the code it is";
    type("5");
    EXPECT_EQ(entryText(), "5") << "the text came back selected whole";
    keys({kbBack, kbBack, kbBack});
    type("87.5");
    EXPECT_EQ(entryText(), "87.");
    EXPECT_TRUE(gray("~I~nsert"));
}

TEST_F(SettingsWindowTest, ReplaceTakesAnLfMfFrequencyOnlyAfterLfMf)
{
    reportList({18, 250, 16});
    selectList();
    list()->focusItem(0);    // on 18: not after LF/MF
    type("549k");
    keys({kbAltR});
    EXPECT_EQ(codes(list()), (Codes{18, 250, 16}));
    list()->focusItem(2);    // on 16, after LF/MF
    keys({kbBack, kbBack});
    type("549k");
    keys({kbAltR});
    EXPECT_EQ(codes(list()), (Codes{18, 250, 18}));
}

TEST_F(SettingsWindowTest, NumOffersTheCountOfTheNumberEntered)
{
    struct Case {
        const char* typed;
        std::int16_t offered;
        const char* shown;
    };
    const Case cases[] = {
        {"5", 229, "229"},
        {"25", 249, "249"},
        {"26", 26, "26"},  // no count code for 26
        {"", -1, ""},      // nothing entered: nothing happens
    };
    selectList();
    for (const Case& c : cases) {
        be->pushKey(kbCtrlY);  // empties the entry
        be->pushText(c.typed);
        be->pushKey(kbAltN);
        run();
        EXPECT_EQ(editor()->entered, c.offered) << c.typed;
        EXPECT_EQ(entryText(), c.shown) << c.typed;
    }
    type("5n");  // the plain hot letter, left alone by the entry, presses "~N~um"
    EXPECT_EQ(editor()->entered, 229);
    EXPECT_EQ(shownInEditor(11, 3, 10), " Num 5" + bar + bar + "22");
}

TEST_F(SettingsWindowTest, LfMfMakesTheNextCodeAMediumWaveFrequency)
{
    selectList();
    keys({kbAltL, kbEnter});
    type("16\r");
    ASSERT_EQ(codes(list()), (Codes{250, 16}));
    EXPECT_EQ(afCell(0), padded("LF/MF", 6));
    EXPECT_EQ(afCell(1), padded("16", 6));
    clickMode(1);
    EXPECT_EQ(list()->mode, cmShowHz);
    EXPECT_EQ(afCell(0), padded("LF/MF", 6));
    EXPECT_EQ(afCell(1), padded("531k", 6));
}

TEST_F(SettingsWindowTest, DeletingTheLastCodeLeavesTheFocusOnTheEmptySlot)
{
    reportList({87, 88});
    selectList();
    keys({kbDown});
    EXPECT_EQ(list()->focused, 1);
    EXPECT_EQ(editor()->entered, 88) << "each move offers the focused code";
    EXPECT_FALSE(gray("~R~eplace"));
    EXPECT_FALSE(gray("~D~elete"));
    keys({kbAltD});
    EXPECT_EQ(codes(list()), Codes{87});
    EXPECT_EQ(list()->focused, 1);
    EXPECT_EQ(list()->range, 2);
    for (const char* b : {"~I~nsert", "~R~eplace", "~D~elete"})
        EXPECT_TRUE(gray(b)) << b;
    EXPECT_EQ(entered(), padded(" <<NONE>> ", 28));
}

TEST_F(SettingsWindowTest, ReplaceAndOldWorkOnTheFocusedCode)
{
    reportList({87, 88});
    selectList();
    type("99");
    EXPECT_EQ(editor()->entered, 99);
    keys({kbAltO});
    EXPECT_EQ(entryText(), "87") << "Old puts the focused code back on offer";
    EXPECT_EQ(editor()->entered, 87);
    type("100");
    keys({kbAltR});
    EXPECT_EQ(codes(list()), (Codes{100, 88}));
    EXPECT_EQ(list()->focused, 0);
}

TEST_F(SettingsWindowTest, AFullListTakesNoInsertUntilACodeIsDeleted)
{
    reportList(fullList());
    selectList();
    EXPECT_EQ(list()->range, 1024);
    EXPECT_EQ(editor()->entered, -1) << "the entry is left alone by a report";
    type("7");
    EXPECT_TRUE(gray("~I~nsert")) << "full: no room, though a code is on offer";
    EXPECT_FALSE(gray("~R~eplace"));
    keys({kbEnter});
    EXPECT_EQ(list()->count, 1024);

    // The last code deleted: the empty slot is back, but nothing is on offer there.
    keys({kbCtrlPgDn});
    EXPECT_EQ(list()->focused, 1023);
    keys({kbAltD});
    EXPECT_EQ(list()->count, 1023);
    EXPECT_EQ(list()->range, 1024);
    EXPECT_EQ(list()->focused, 1023);
    EXPECT_TRUE(gray("~I~nsert")) << "enabled only while a code is on offer";
    EXPECT_TRUE(gray("~D~elete"));
    type("9\r");
    EXPECT_EQ(list()->count, 1024);
    EXPECT_EQ(list()->codes[1023], 9);
    EXPECT_EQ(list()->focused, 1023) << "a full list keeps the focus on the new code";
    EXPECT_TRUE(gray("~I~nsert"));

    // A code deleted in the middle: the next code is on offer, Insert comes back.
    keys({kbCtrlPgUp, kbAltD});
    EXPECT_EQ(list()->count, 1023);
    EXPECT_EQ(editor()->entered, fullList()[1]);
    EXPECT_FALSE(gray("~I~nsert"));
    keys({kbEnter});
    EXPECT_EQ(list()->count, 1024);
    EXPECT_TRUE(gray("~I~nsert"));
}

TEST_F(SettingsWindowTest, ScrollingAFullListMovesThroughItsColumns)
{
    reportList(fullList());
    selectList();
    keys({kbPgDn});
    EXPECT_EQ(list()->focused, 32);
    EXPECT_EQ(editor()->entered, 33);
    EXPECT_EQ(afCell(0), padded("5", 6)) << "one column on: item 4 first";
    keys({kbCtrlPgDn});
    EXPECT_EQ(list()->focused, 1023);
    EXPECT_EQ(afCell(0), padded("177", 6)) << "the last screenful: items 992..1023";
    EXPECT_EQ(shown(68, 17, 6), padded("4", 6)) << "item 1023 in the last cell";
}

TEST_F(SettingsWindowTest, ModeButtonsSwitchBothLists)
{
    reportList({205, 1});
    struct Case {
        int item;
        ushort mode;
        const char* filler;
        const char* one;
    };
    const Case cases[] = {
        {3, cmShowHex, "0xcd", "0x1"},
        {2, cmShowDec, "205", "1"},
        {1, cmShowHz, "Filler", "87.6M"},
        {0, cmShowCode, "Filler", "1"},
    };
    for (const Case& c : cases) {
        clickMode(c.item);
        EXPECT_EQ(list()->mode, c.mode);
        EXPECT_EQ(win->coderAfList->mode, c.mode);
        EXPECT_EQ(afCell(0), padded(c.filler, 6)) << c.mode;
        EXPECT_EQ(coderCell(0), padded(c.filler, 6)) << c.mode;
        EXPECT_EQ(afCell(1), padded(c.one, 6)) << c.mode;
    }
    reportList({251, 0});
    EXPECT_EQ(coderCell(0), padded("!251!", 6));
    EXPECT_EQ(coderCell(1), padded("!0!", 6));
}

TEST_F(SettingsWindowTest, EscTakesTheEditorAwayAndMovesTheSelectionOn)
{
    selectList();
    ASSERT_TRUE(editorShown());
    keys({kbEsc});
    EXPECT_FALSE(editorShown());
    EXPECT_NE(win->current, list());
    EXPECT_EQ(dynamic_cast<AfModeButtons*>(win->current) != nullptr, true) << "the next view of the dialog";
    EXPECT_EQ(shown(13, 1, 40).find("Alternate"), std::string::npos) << "what it covered shows again";
}

TEST_F(SettingsWindowTest, TheButtonsShowTheRightStateEachTimeTheEditorComesBack)
{
    reportList({87});
    selectList();
    EXPECT_TRUE(gray("~I~nsert")) << "a report leaves the entry alone: nothing on offer yet";
    EXPECT_FALSE(gray("~D~elete"));
    keys({kbAltO});
    for (const char* b : {"~I~nsert", "~R~eplace", "~D~elete"})
        EXPECT_FALSE(gray(b)) << b;
    keys({kbEsc});
    ASSERT_FALSE(editorShown());

    // A modal run (a menu, the About box) puts its saved command set back
    // when it ends, undoing what a report changed meanwhile: here the list
    // became full, and the saved set still has Insert enabled.
    TCommandSet saved;
    TView::getCommands(saved);
    reportList(fullList());
    TView::setCommands(saved);
    run();
    EXPECT_FALSE(TView::commandEnabled(cmAfInsert)) << "derived again from the list";
    selectList();
    EXPECT_TRUE(gray("~I~nsert"));
    EXPECT_FALSE(gray("~R~eplace"));
    EXPECT_FALSE(gray("~D~elete"));

    // The same while the editor is shown.
    TView::getCommands(saved);
    reportList({});
    TView::setCommands(saved);
    run();
    EXPECT_FALSE(gray("~I~nsert")) << "87 is still on offer, and there is room";
    EXPECT_TRUE(gray("~R~eplace")) << "the focus is on the empty slot";
    EXPECT_TRUE(gray("~D~elete"));

    // And shown anew, the buttons are right at once, before any idle pass.
    keys({kbEsc});
    TView::enableCommand(cmAfReplace);
    TView::enableCommand(cmAfDelete);
    list()->select();
    EXPECT_TRUE(gray("~R~eplace"));
    EXPECT_TRUE(gray("~D~elete"));
}

TEST_F(SettingsWindowTest, TheEditorTakesKeysAndTheMouseEachTimeItAppears)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round == 1)
            click(12, 14);  // the list's first item, by mouse
        else
            selectList();
        ASSERT_TRUE(editorShown());
        EXPECT_TRUE(editor()->getState(sfActive));
        EXPECT_EQ(editor()->current, editor()->entry);

        // Typed, inserted by a click on the button, typed again after the click.
        type("1" + std::to_string(round));
        clickButton("~I~nsert");
        EXPECT_EQ(list()->count, 2 * round + 1);
        EXPECT_EQ(editor()->current, editor()->entry) << "the click left the entry current";
        type("2" + std::to_string(round));
        EXPECT_EQ(editor()->entered, 20 + round);
        clickButton("~F~iller");
        EXPECT_EQ(editor()->entered, 205);
        type("3");
        EXPECT_EQ(editor()->entered, 3) << "the typed digit replaced the selected text";
        keys({kbEnter});
        EXPECT_EQ(list()->count, 2 * round + 2);

        // Tab and Shift-Tab are the dialog's: away and back, then typing.
        keys({kbTab});
        EXPECT_FALSE(editorShown());
        keys({kbShiftTab});
        ASSERT_TRUE(editorShown());
        type("45");
        EXPECT_EQ(editor()->entered, 45);
        EXPECT_EQ(entryText(), "45");
        keys({kbEsc});
    }
    // Each round inserts where the focus stands: the end, the first item, the third.
    Codes want{11, 3, 12, 3, 10, 3};
    EXPECT_EQ(codes(list()), want);
}

TEST_F(SettingsWindowTest, TheEditorIsActiveInAnActiveDialogHoweverItLeft)
{
    selectList();
    // Another window comes in front: the dialog and its editor go inactive.
    auto* cover = new TWindow(TRect(0, 0, 20, 5), "Cover", wnNoNumber);
    app->deskTop->insert(cover);
    EXPECT_FALSE(editor()->getState(sfActive));
    // The list loses the selection while the dialog is inactive: the editor
    // leaves inactive, and insert() alone would bring it back so.
    win->piInput->select();
    ASSERT_FALSE(editorShown());
    app->deskTop->remove(cover);
    delete cover;
    win->select();
    ASSERT_TRUE(win->getState(sfActive));

    click(12, 14);
    ASSERT_TRUE(editorShown());
    EXPECT_TRUE(editor()->getState(sfActive));
    EXPECT_TRUE(editorButton("~I~nsert")->getState(sfActive)) << "drawn as the default button";
    EXPECT_TRUE(editor()->entry->getState(sfActive));
    type("77");
    clickButton("~I~nsert");
    EXPECT_EQ(codes(list()), Codes{77});
}

// Whether the AF list is selected or not when its dialog goes, the editor is
// destroyed exactly once: by the dialog while inserted, else by its list.
// The sanitizer build checks for leaks and for use after free.
TEST_F(SettingsWindowTest, TheEditorGoesWithTheDialogWhetherShownOrNot)
{
    for (bool shownAtEnd : {true, false}) {
        auto* w = new RdsSettingsWindow;
        app->deskTop->insert(w);
        w->afList->select();
        if (!shownAtEnd)
            w->piInput->select();
        EXPECT_EQ(w->afList->editor->owner == w, shownAtEnd);
        app->deskTop->remove(w);
        delete w;
    }
    // At program end, with the list selected.
    selectList();
    ASSERT_TRUE(editorShown());
    app.reset();
}

TEST_F(SettingsWindowTest, AListHiddenWhileSelectedTakesItsEditorOut)
{
    // Turbo Vision's shutdown (and ours, once a group hides its views before
    // destroying them) hides every view first: the selected list loses the
    // selection and takes its editor out before anything is destroyed.
    selectList();
    ASSERT_TRUE(editorShown());
    for (TView* v = win->first(); v != nullptr; v = v->nextView())
        v->hide();
    EXPECT_EQ(editor()->owner, nullptr);
    EXPECT_NE(win->current, list());
    app->deskTop->remove(win);
    delete win;
}

TEST_F(SettingsWindowTest, AReportReplacesTheListUnlessTheOperatorChangedItAndARepeatedOneRedrawsNothing)
{
    reportList({1, 2, 3});
    EXPECT_EQ(codes(list()), (Codes{1, 2, 3}));
    EXPECT_EQ(codes(win->coderAfList), (Codes{1, 2, 3}));

    // Mark a cell of each list on the screen: a redraw would paint it over.
    TPoint a = at(12, 14), c = at(12, 8);
    TScreen::cell(a.x, a.y)->ch = '#';
    TScreen::cell(c.x, c.y)->ch = '#';
    reportList({1, 2, 3});
    EXPECT_EQ(afCell(0), padded("#", 6));
    EXPECT_EQ(coderCell(0), padded("#", 6));
    reportList({1, 2, 4});
    EXPECT_EQ(afCell(0), padded("1", 6));
    EXPECT_EQ(coderCell(0), padded("1", 6));

    // The operator's change, not sent yet, stays; the coder's list shows
    // the report.
    selectList();
    type("87\r");
    keys({kbEsc});  // the editor covers part of the coder's list
    reportList({});
    EXPECT_EQ(codes(list()), (Codes{87, 1, 2, 4}));
    EXPECT_EQ(win->coderAfList->range, 1);
    EXPECT_EQ(coderCell(0), padded("", 6));
}

}  // namespace

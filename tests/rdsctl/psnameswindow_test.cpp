// The PS names window: the groups count and the enabled names on the line,
// and the coder's list, count and current name in the read-outs and inputs.
#include "rdsctl/psnameswindow.h"

#include <cstring>

#include "link/replyitems.h"
#include "rdsctl/commands.h"
#include "tests/rdsctl/rdsctlfixture.h"
#include "tv/tcheckboxes.h"
#include "tv/tinputline.h"
#include "tv/tkeys.h"
#include "views/numericinputline.h"

namespace {

Bytes groupsFrame(std::uint16_t n)
{
    return bytes({0, 0, 0, 0x0B, 0, 0, n >> 8, n & 0xFF});
}

Bytes listFrame(const std::string& names)
{
    const std::size_t n = names.size() / 8;
    return bytes({0, 0, 0, 0x0B, 0, static_cast<int>(n)}) + names;
}

RdsPsNameList nameList(std::initializer_list<const char*> names)
{
    RdsPsNameList list{};
    list.count = static_cast<std::uint16_t>(names.size());
    int i = 0;
    for (const char* name : names) {
        std::memset(list.names[i], ' ', 8);
        std::memcpy(list.names[i], name, std::strlen(name));
        list.names[i][8] = '\0';
        ++i;
    }
    return list;
}

// The dialog's point (x, y) is the screen's (x + 47, y + 2).
class PsNamesTest : public RdsctlTest {
protected:
    void SetUp() override
    {
        RdsctlTest::SetUp();
        win = window<PsNamesWindow>(cmShowPsNames);
        ASSERT_NE(win, nullptr);
        show(cmShowPsNames);
    }
    std::string readout(int row) { return text(68, 6 + row, 8); }
    std::string current() { return text(68, 3, 8); }
    std::string groupsReadout() { return text(58, 16, 6); }
    bool enabled(int row) { return text(62, 6 + row, 1) == "X"; }
    void typeName(int row, const std::string& s)
    {
        click(52, 6 + row);
        be->pushKey(kbCtrlY);
        be->pushText(s);
    }
    void toggle(int row) { click(62, 6 + row); }
    void typeGroups(const std::string& s)
    {
        click(51, 16);
        be->pushKey(kbCtrlY);
        be->pushText(s);
    }
    void send() { click(52, 3); }
    void list(RdsPsNameList l) { extReply(11, &l); }

    PsNamesWindow* win = nullptr;
};

TEST_F(PsNamesTest, LayoutAndStartPlaceholders)
{
    EXPECT_EQ(win->getBounds(), TRect(47, 1, 78, 17));
    EXPECT_EQ(current(), "********");
    EXPECT_EQ(text(60, 3, 8), "Current:");
    EXPECT_EQ(text(49, 5, 18), "Names      Enable ");
    for (int i = 0; i < PsNamesWindow::rows; ++i) {
        EXPECT_EQ(readout(i), "********");
        EXPECT_FALSE(enabled(i));
        EXPECT_EQ(win->nameInputs[i]->maxLen, 8);
    }
    EXPECT_EQ(groupsReadout(), "****  ");
    EXPECT_EQ(text(49, 15, 22), "RDS Groups/ PS change ");
    EXPECT_EQ(win->groupsInput->maxLen, 5) << "five digits to type";
    EXPECT_EQ(win->groupsInput->getBounds(), TRect(2, 14, 10, 15));
    EXPECT_EQ(text(50, 16, 2), "0 ");
}

TEST_F(PsNamesTest, SendPutsTheCountAndTheEnabledNamesOnTheLine)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.psNames.clear(); }));
    EXPECT_EQ(groupsReadout(), "40    ") << "the simulated coder's groups per PS change";
    typeName(0, "RADIO");
    typeName(1, "SKIPPED");
    typeName(2, "TRAFFIC1");
    toggle(0);
    toggle(2);
    typeGroups("4");
    send();
    EXPECT_EQ(commands(2), (std::vector<Bytes>{groupsFrame(4), listFrame("RADIO   TRAFFIC1")}));
    EXPECT_TRUE(commandsIn(3).empty()) << "sent once";
    // The coder reports its list packed: the names fill rows 0 and 1.
    EXPECT_EQ(readout(0), "RADIO   ");
    EXPECT_EQ(readout(1), "TRAFFIC1");
    EXPECT_EQ(readout(2), "        ");
    EXPECT_TRUE(enabled(0) && enabled(1) && !enabled(2));
    EXPECT_EQ(groupsReadout(), "4     ");

    // No box marked: the count alone.
    toggle(0);
    toggle(1);
    typeGroups("65535");
    send();
    EXPECT_EQ(commands(1), std::vector<Bytes>{groupsFrame(65535)});
    EXPECT_TRUE(commandsIn(3).empty());

    // A marked row with an empty input goes as eight blanks.
    typeName(5, "");
    toggle(5);
    send();
    EXPECT_EQ(commands(2), (std::vector<Bytes>{groupsFrame(65535), listFrame("        ")}));
}

TEST_F(PsNamesTest, AReportedListFillsItsRowsAndEmptiesTheOthers)
{
    list(nameList({"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT"}));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(enabled(i)) << i;
    list(nameList({"AB", "RADIO 1", "NEWS"}));
    EXPECT_EQ(readout(0), "AB      ") << "the read-out shows the trailing blanks";
    EXPECT_STREQ(win->nameInputs[0]->data, "AB") << "the input does not";
    EXPECT_EQ(win->nameInputs[0]->curPos, 0);
    EXPECT_EQ(win->nameInputs[0]->selEnd, 0) << "nothing selected";
    EXPECT_STREQ(win->nameInputs[1]->data, "RADIO 1");
    EXPECT_EQ(readout(2), "NEWS    ");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(enabled(i)) << i;
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(readout(i), "        ") << i;
        EXPECT_STREQ(win->nameInputs[i]->data, "") << i;
        EXPECT_FALSE(enabled(i)) << i;
    }

    // The count form leaves the names alone.
    GroupsPerPsReply groups{0, 4};
    extReply(11, &groups);
    EXPECT_EQ(win->groupsInput->value, 4);
    EXPECT_EQ(text(50, 16, 2), "4 ");
    EXPECT_EQ(groupsReadout(), "4     ");
    EXPECT_EQ(readout(0), "AB      ");

    // The name on the air shows under "Current:" alone.
    char onAir[9] = "RADIO 1 ";
    reply(2, onAir);
    EXPECT_EQ(current(), "RADIO 1 ");
    EXPECT_EQ(readout(3), "        ");
    cycleStarts();
    EXPECT_EQ(commTask.queueHead(), nullptr) << "reports send nothing";
}

TEST_F(PsNamesTest, KeepsNothingOfAPayloadOnceItsBroadcastIsOver)
{
    // The payloads live on the link's stack: once the broadcast has been
    // delivered they are gone, and what the window shows must not change.
    RdsPsNameList names = nameList({"KEEP", "ME"});
    char onAir[9] = "ON AIR  ";
    extReply(11, &names);
    reply(2, onAir);
    std::memset(&names, 'X', sizeof names);
    std::memset(onAir, 'X', sizeof onAir);
    win->drawView();
    EXPECT_EQ(readout(0), "KEEP    ");
    EXPECT_EQ(readout(1), "ME      ");
    EXPECT_STREQ(win->nameInputs[0]->data, "KEEP");
    EXPECT_EQ(current(), "ON AIR  ");
}

TEST_F(PsNamesTest, ASecondSendDoesNotTearTheListFrameOnTheWire)
{
    ASSERT_TRUE(connect([](CoderState& s) { s.psNames.clear(); }));
    typeName(0, "AAAAAAAA");
    typeName(1, "BBBBBBBB");
    toggle(0);
    toggle(1);
    send();
    ASSERT_TRUE(link->run(*app, [&] {
        const Bytes& f = link->frameInProgress();
        return f.size() > 18 && f[3] == 22;
    }));
    typeName(0, "CCCCCCCC");
    typeName(1, "DDDDDDDD");
    send();
    EXPECT_EQ(commands(4), (std::vector<Bytes>{groupsFrame(40), listFrame("AAAAAAAABBBBBBBB"), groupsFrame(40),
                                               listFrame("CCCCCCCCDDDDDDDD")}));
    EXPECT_TRUE(commandsIn(3).empty());
    EXPECT_EQ(readout(1), "DDDDDDDD");
}

TEST_F(PsNamesTest, ARepeatedReportRedrawsNothing)
{
    const RdsPsNameList names = nameList({"AB", "CD"});
    GroupsPerPsReply groups{0, 7};
    char onAir[9] = "AB      ";
    list(names);
    extReply(11, &groups);
    reply(2, onAir);
    TScreen::flush();
    const TPoint marks[] = {{68, 6}, {50, 6}, {62, 6}, {62, 9}, {50, 9}, {58, 16}, {50, 16}, {68, 3}};
    for (TPoint p : marks)
        TScreen::cell(p.x, p.y)->ch = '#';
    list(names);
    extReply(11, &groups);
    reply(2, onAir);
    for (TPoint p : marks)
        EXPECT_EQ(TScreen::cell(p.x, p.y)->ch, '#') << "redrawn at " << p.x << "," << p.y;
}

}  // namespace

// The command set against the program's link and the simulated coder: every
// key with its ranges, the frame each good value sends, the refusal of each
// bad one (and that it sends nothing), the gets, and the PS names.
#include "control/commandset.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/control/controlfixture.h"

namespace {

// One row: the line sent, the complete answer, and what must reach the coder. The answer is
// compared whole, so a changed wording in the command set needs its row changed too. A refused row
// leaves the frame empty.
struct SetCase {
    std::string line;
    std::string answer;  // "OK" or the whole ERR line
    Bytes frame;         // the command frame's payload (OK only)
};

std::ostream& operator<<(std::ostream& os, const SetCase& c)
{
    return os << "'" << c.line << "'";
}

// Builds the expected frame of a text item: a zero, the item code, then the text filled with
// blanks to n characters. The text is given in code page 437, so é is the one byte 82 here
// although the line carries it as two. "Side B" with n = 32 gives 34 bytes.
Bytes textFrame(std::uint8_t code, const std::string& text, std::size_t n)
{
    Bytes b{0, code};
    std::string t = text;
    // resize also cuts, so a text longer than n would quietly lose its end; the rows keep within
    // n.
    t.resize(n, ' ');
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

const SetCase sets[] = {
    {"PI=C201", "OK", {0, 3, 0xC2, 0x01}},
    {"pi= c21 ", "OK", {0, 3, 0x0C, 0x21}},
    {"PI=12345", "ERR PI 12345: at most FFFF", {}},
    {"PI=C2O1", "ERR PI 'C2O1': not a number", {}},
    {"PI=", "ERR PI '': not a number", {}},
    {"PI=" + std::string(23, 'y') + "\xC3\xA9", "ERR PI '" + std::string(23, 'y') + "...': not a number", {}},
    {"PI", "ERR PI needs a value: PI=...", {}},
    {"PSGROUPS=40", "OK", {0, 0, 0, 11, 0, 0, 0, 40}},
    {"PSGROUPS=65536", "ERR PSGROUPS 65536: at most 65535", {}},
    {"RT=Now playing: Bach", "OK", textFrame(22, "Now playing: Bach", 32)},
    {"RT=" + std::string(40, 'x'), "OK", textFrame(24, std::string(40, 'x'), 64)},
    {"RT=" + std::string(64, 'y'), "OK", textFrame(24, std::string(64, 'y'), 64)},
    {"RT=" + std::string(65, 'y'), "ERR RT: 65 characters, at most 64", {}},
    {"RT=Caf\xC3\xA9", "OK", textFrame(22, "Caf\x82", 32)},
    {"RT=5 \xE2\x82\xAC", "ERR RT: The euro sign (U+20AC) is not in code page 437", {}},
    {"RT=\xE4\xB8\xAD", "ERR RT: The character U+4E2D is not in code page 437", {}},
    {"RTB=Side B", "OK", textFrame(23, "Side B", 32)},
    {"RT=", "OK", textFrame(22, "", 32)},
    {"RTFLAG=b", "OK", {0, 27}},
    {"RTFLAG=A", "OK", {0, 26}},
    {"RTFLAG=C", "ERR RTFLAG 'C': A or B", {}},
    {"PTY=7", "OK", {1, 7}},
    {"PTY=culture", "OK", {1, 7}},
    {"PTY=M.O.R. music", "OK", {1, 12}},
    {"PTY=Alarm", "OK", {1, 31}},
    {"PTY=20", "OK", {1, 20}},
    {"PTY=32", "ERR PTY 32: at most 31", {}},
    {"PTY=Jazz", "ERR PTY 'Jazz': a number 0-31 or a name (News, Culture, Pop, ...)", {}},
    {"TA=1", "OK", {0, 19}},
    {"TA=0", "OK", {0, 18}},
    {"TA=2", "ERR TA '2': 0 or 1", {}},
    {"TP=1", "OK", {0, 17}},
    {"TP=on", "ERR TP 'on': 0 or 1", {}},
    {"MS=S", "OK", {0, 20}},
    {"MS=m", "OK", {0, 21}},
    {"MS=music", "ERR MS 'music': M (music) or S (speech)", {}},
    {"DI=5", "OK", {0, 165}},
    {"DI=16", "ERR DI 16: at most 15", {}},
    {"DI=-1", "ERR DI -1: at least 0", {}},
    {"AF=87.6,97.5,531k", "OK", {0, 1, 0, 6, 227, 1, 100, 205, 250, 16}},
    {"AF= 87.6 , 107.9", "OK", {0, 1, 0, 4, 226, 1, 204, 205}},
    {"AF=89.3,90.1,153K", "OK", {0, 1, 0, 6, 227, 18, 26, 205, 250, 1}},
    {"AF=", "OK", {0, 1, 0, 2, 224, 205}},
    {"AF=97", "ERR AF 97 is no frequency: FM reads 89.3 (MHz), LF/MF 531k (kHz)", {}},
    {"AF=87.5", "ERR AF 87.5 MHz: FM runs 87.6-107.9 MHz in 0.1 MHz steps", {}},
    {"AF=530k", "ERR AF 530 kHz: LF/MF runs 153-279 and 531-1602 kHz, 9 kHz apart", {}},
    {"AF=87.6,87.6", "ERR AF 87.6: given twice", {}},
    {"AF=87.6,,90.0", "ERR AF: an empty entry; frequencies read 87.6,97.5,531k", {}},
    {"LTD=+1:00", "OK", {0, 4, 0, 2}},
    {"LTD=-4:30", "OK", {0, 4, 0xFF, 0xF7}},
    {"LTD=+0:00", "OK", {0, 4, 0, 0}},
    {"LTD=14:00", "OK", {0, 4, 0, 28}},
    {"LTD=-12:00", "OK", {0, 4, 0xFF, 0xE8}},
    {"LTD=+1:15", "ERR LTD +1:15: half-hour steps only (:00 or :30)", {}},
    {"LTD=+14:30", "ERR LTD +14:30: at most +14:00", {}},
    {"LTD=-12:30", "ERR LTD -12:30: at least -12:00", {}},
    {"LTD=2", "ERR LTD '2': a time difference reads +1:00, -4:30 or +0:00", {}},
    {"AMP=2000", "OK", {0, 0, 0, 4, 0x07, 0xD0}},
    {"AMP=4095", "OK", {0, 0, 0, 4, 0x0F, 0xFF}},
    {"AMP=40952", "ERR Amplitude 40952: at most 4095", {}},
    {"AMP=4a", "ERR Amplitude '4a': not a number", {}},
    {"PHASE=90", "OK", {0, 0, 0, 5, 0x07, 0x17}},
    {"PHASE=-998", "OK", {0, 0, 0, 5, 0x04, 0x7E}},
    {"PHASE=999", "ERR Phase 999: at most 998", {}},
    {"TEST=00", "OK", {0, 0, 0, 7}},
    {"TEST=11", "OK", {0, 0, 0, 8}},
    {"TEST=01", "OK", {0, 0, 0, 9}},
    {"TEST=end", "OK", {0, 0, 0, 10}},
    {"TEST=10", "ERR TEST '10': 00, 11, 01 or END", {}},
    {"TIME=now", "ERR TIME 'now': TIME=PC sets the coder's clock from this computer's", {}},
    {"PSON=9", "ERR PSON '9': names are numbered 1-8, as PSON=1,3", {}},
    {"PSON=", "ERR PSON: at least one name, as PSON=1,3", {}},
    {"PSON=1,1", "ERR PSON: 1 given twice", {}},
    {"PS1=TOOLONGNAME", "ERR PS1: 11 characters, at most 8", {}},
    {"FOO=1", "ERR unknown key 'FOO'", {}},
    {"PSNOW=X", "ERR PSNOW is read only: PSNOW?", {}},
    {"STATUS=1", "ERR STATUS is read only: STATUS?", {}},
    {"AMP=1\t", "ERR control character U+0009 at byte 6", {}},
    {"AMP=\xFF", "ERR invalid UTF-8 at byte 5", {}},
};

// The fixture is joined with WithParamInterface and not TestWithParam, which would bring in a
// second testing::Test base.
class CommandSetKeys : public ControlFixture, public testing::WithParamInterface<SetCase> {};

TEST_P(CommandSetKeys, SendsTheFrameOrRefusesAndSendsNothing)
{
    const SetCase& c = GetParam();
    EXPECT_EQ(sayOne(c.line), c.answer);
    // The extra cycles give a stray frame time to come out. Without them a refused line that did
    // send something, or a good one that sent its frame twice, could still pass.
    ASSERT_TRUE(link.runCycles(3));
    const std::vector<Bytes> frames = link.takeCommands();
    if (c.answer == "OK") {
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], c.frame);
    } else {
        EXPECT_TRUE(frames.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandSetKeys, testing::ValuesIn(sets));

using CommandSetGets = ControlFixture;

// The time itself depends on the clock, so the test fixes just the length and the four leading
// bytes; the other seven carry the time.
TEST_F(CommandSetGets, TimeTakesThePcClock)
{
    EXPECT_EQ(sayOne("TIME=PC"), "OK");
    // No further cycles are run here: the frame is already out when the OK arrives.
    const std::vector<Bytes> frames = link.takeCommands();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 11u);
    EXPECT_EQ(Bytes(frames[0].begin(), frames[0].begin() + 4), (Bytes{0, 0, 0, 6}));
}

TEST_F(CommandSetGets, AGetAfterASetReadsTheCoderReportOfIt)
{
    // Whatever each set sent, the get behind it answers from the coder's
    // report of the new value, in the form the set takes.
    const std::pair<std::string, std::string> cases[] = {
        {"PI=C201", "PI=C201"},
        {"RT=Caf\xC3\xA9 at noon", "RT=Caf\xC3\xA9 at noon"},
        {"RTB=Side B", "RTB=Side B"},
        {"RTFLAG=B", "RTFLAG=B"},
        {"PTY=Culture", "PTY=7"},
        {"TA=1", "TA=1"},
        {"TP=0", "TP=0"},
        {"MS=S", "MS=S"},
        {"DI=9", "DI=9"},
        {"AF=87.6,97.5,531k", "AF=87.6,97.5,531k"},
        {"LTD=-4:30", "LTD=-4:30"},
        {"AMP=1234", "AMP=1234"},
        {"PHASE=-90", "PHASE=-90"},
        {"PSGROUPS=12", "PSGROUPS=12"},
    };
    // Set and get are handed over together, before the line runs again, so the get has to wait for
    // the report that follows the set and must not answer with the older value.
    for (const auto& [set, reported] : cases) {
        // The wait below counts answers, so those of the previous pair must go first.
        answers.clear();
        client.take(set, link.now());
        // The key is taken from the expected report: "PTY=7" asks "PTY?", and the name Culture
        // that was set comes back as its number.
        client.take(reported.substr(0, reported.find('=')) + "?", link.now());
        ASSERT_TRUE(link.run([&] {
            collect();
            return answers.size() == 2;
        }));
        EXPECT_EQ(answers[0].lines, (std::vector<std::string>{"OK"})) << set;
        EXPECT_EQ(answers[1].lines, (std::vector<std::string>{reported, "OK"})) << set;
    }
}

TEST_F(CommandSetGets, EveryValueTheCoderReported)
{
    const std::vector<std::string> all = say("??");
    // Guards the indexing below, which reaches for the first line and the last two.
    ASSERT_GE(all.size(), 3u);

    EXPECT_EQ(all.back(), "OK");
    // rfind with position 0 is a test for the beginning of the line; the error text behind it is
    // left open.
    EXPECT_EQ(all[all.size() - 2].rfind("LINK=coder answering; last error: ", 0), 0u);
    EXPECT_NE(all[all.size() - 2].find("; last good cycle 0.0 s ago"), std::string::npos) << all[all.size() - 2];
    std::vector<std::string> keys;
    // Leaves out the LINK line and the closing OK. The 2 is added to i and not taken from the
    // size, which is unsigned and would wrap on a short list.
    for (std::size_t i = 0; i + 2 < all.size(); ++i)
        keys.push_back(all[i].substr(0, all[i].find('=')));
    // The factory coder: two PS names, no AF list of its own yet.
    const std::vector<std::string> expected = {"PI",  "PS1", "PS2", "PSON", "PSGROUPS", "PSNOW", "RT",
                                               "RTB", "RTFLAG", "PTY", "TA", "TP", "MS", "DI", "AF", "LTD",
                                               "AMP", "PHASE", "STATUS", "TIME"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(all[0], "PI=D3A1");
    // TEST can be set but is never reported, so its answer differs from that of an unknown key;
    // PS8 is a known key too, with no name in its place.
    EXPECT_EQ(sayOne("TEST?").rfind("ERR TEST: the coder does not report it", 0), 0u);
    EXPECT_EQ(sayOne("NOPE?"), "ERR unknown key 'NOPE'");
    EXPECT_EQ(sayOne("PS8?"), "ERR PS8: not among the coder's names (PSON? lists them)");
}

TEST_F(CommandSetGets, AnItemNotReportedYetIsSaidSo)
{
    CoderReadback empty;
    // A set with no extension and a read-back that has heard nothing, used directly without the
    // fixture's client or line.
    CommandSet fresh(nullptr, &empty);
    CommandLine get;
    get.kind = CommandLine::Kind::get;
    get.key = "PI";
    EXPECT_EQ(fresh.get(get, 0), (std::vector<std::string>{"ERR PI: not reported by the coder yet"}));
    get.key = "LINK";
    // LINK describes the connection and not a coder item, so it has an answer even before the
    // first report.
    EXPECT_EQ(fresh.get(get, 0)[0], "LINK=waiting for the coder; last error: none; no good cycle yet");
    CommandLine ps;
    ps.kind = CommandLine::Kind::set;
    ps.key = "PS3";
    ps.value = "NEWS";
    // A name is sent as part of the whole list, so changing one needs the others known first. The
    // reason comes without "ERR " here, while get returns finished answer lines.
    EXPECT_EQ(fresh.set(ps).error, "PS3: the coder has not reported its PS names yet");
}

using CommandSetPsNames = ControlFixture;

std::string psList(const Bytes& frame)
{
    // 00 00 00 0B, n, then n names of 8 characters.
    std::string names;
    // The names start at byte 6; whatever is left at the end with fewer than 8 bytes is not taken
    // for a name.
    for (std::size_t i = 6; i + 8 <= frame.size(); i += 8)
        names += "[" + std::string(frame.begin() + static_cast<std::ptrdiff_t>(i),
                                   frame.begin() + static_cast<std::ptrdiff_t>(i + 8)) + "]";
    return names;
}

TEST_F(CommandSetPsNames, OneNameChangesAndTheOthersStay)
{
    // Checked before substr(4) strips the key, so that an ERR line is not mistaken for a name.
    ASSERT_EQ(say("PS1?")[0].substr(0, 4), "PS1=");
    const std::string ps1 = say("PS1?")[0].substr(4);
    const std::string ps2 = say("PS2?")[0].substr(4);

    EXPECT_EQ(sayOne("PS3=NEWS"), "OK");
    std::vector<Bytes> frames = link.takeCommands();
    ASSERT_EQ(frames.size(), 1u);
    auto pad = [](std::string s) { s.resize(8, ' '); return s; };
    EXPECT_EQ(psList(frames[0]), "[" + pad(ps1) + "][" + pad(ps2) + "][NEWS    ]");

    // Out of the rotation, and a gap: the set's numbering stays.
    EXPECT_EQ(sayOne("PS2="), "OK");
    // The frame closes the gap: the coder gets two names in a row and knows nothing of places.
    // That NEWS is still PS3 afterwards is the command set's own bookkeeping, which has to survive
    // the coder's report of the shorter list.
    frames = link.takeCommands();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(psList(frames[0]), "[" + pad(ps1) + "][NEWS    ]");
    EXPECT_EQ(say("PS3?"), (std::vector<std::string>{"PS3=NEWS", "OK"}));
    EXPECT_EQ(say("PSON?"), (std::vector<std::string>{"PSON=1,3", "OK"}));
    EXPECT_EQ(sayOne("PS2?"), "ERR PS2: not among the coder's names (PSON? lists them)");

    // PS1 leaves the rotation but its text is remembered, which is why PSON=1,3 further down can
    // bring it back without a new PS1= line.
    EXPECT_EQ(sayOne("PSON=3"), "OK");
    EXPECT_EQ(psList(link.takeCommands().at(0)), "[NEWS    ]");
    EXPECT_EQ(sayOne("PS3="), "ERR PS3: the coder needs at least one name in the rotation");
    EXPECT_EQ(sayOne("PSON=1,3"), "OK");
    EXPECT_EQ(psList(link.takeCommands().at(0)), "[" + pad(ps1) + "][NEWS    ]");
}

TEST_F(CommandSetPsNames, AListSomeoneElseSentIsTakenInTheCoderOrder)
{
    // Sets up a numbering with a gap (1, 2, 5), so that the list from elsewhere has something to
    // replace.
    EXPECT_EQ(sayOne("PS5=FIVE"), "OK");
    // Drops the frame of PS5, so that the frame read at the end is the one PS2=B sends.
    link.takeCommands();
    // The window (or anyone) sends another list.
    CoderState& s = link.coder().state();
    // Changing the coder's state directly passes by the command set, which learns of the new names
    // through the report alone.
    s.psNames = {makePsName("ALPHA"), makePsName("BETA"), makePsName("GAMMA")};
    link.coder().markChanged(Report::psList);
    ASSERT_TRUE(link.runCycles(3));
    EXPECT_EQ(say("PSON?"), (std::vector<std::string>{"PSON=1,2,3", "OK"}));
    EXPECT_EQ(say("PS3?"), (std::vector<std::string>{"PS3=GAMMA", "OK"}));
    EXPECT_EQ(sayOne("PS2=B"), "OK");
    EXPECT_EQ(psList(link.takeCommands().at(0)), "[ALPHA   ][B       ][GAMMA   ]");
}

TEST_F(CommandSetPsNames, AStaleReportDoesNotUndoAQueuedChange)
{
    // The coder repeats its list in every cycle while the set's own list
    // waits behind a slow frame: the set's names stay.
    link.coder().alwaysReported.set(reportIndex(Report::psList));
    client.take("PS1=ONE", link.now());
    client.take("PS2=TWO", link.now());
    std::vector<std::string> got;
    ASSERT_TRUE(link.run([&] {
        collect();
        return answers.size() == 2;
    }));
    const std::vector<Bytes> frames = link.takeCommands();
    // How many frames the two sets make is left open; what counts is the last one. Had the coder's
    // old list been taken over in between, PS2=TWO would have been built on it and ONE would be
    // lost.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(psList(frames.back()), "[ONE     ][TWO     ]");
    link.coder().alwaysReported.reset();
}

}  // namespace

namespace {

// A program's own keys: one that takes a value, one written alone.
class TwoKeys : public CommandExtension {
public:
    // handles says which keys belong to the program; bare says which of those may stand without
    // '='. INSERT is handled but not bare, so it needs the sign, even with nothing behind it.
    bool handles(const std::string& key) const override { return key == "INSERT" || key == "RESUME"; }
    bool bare(const std::string& key) const override { return key == "RESUME"; }
    SetStarted set(const std::string& key, const std::string& value) override
    {
        heard.push_back(key + "=" + value);
        // A default SetStarted has an empty error, which counts as accepted.
        return {};
    }
    std::vector<std::string> heard;
};

TEST(CommandSetExtension, ItsKeysTakeAValueUnlessWrittenAloneByDesign)
{
    // Declared before the set, which is given pointers to both, so they are destroyed after it.
    TwoKeys keys;
    CoderReadback readback;
    CommandSet set(&keys, &readback);
    struct Case {
        const char* line;
        const char* refused;   // "" when the extension takes it
    };
    static const Case cases[] = {
        {"INSERT=NEWS", ""},
        {"INSERT=", ""},
        {"INSERT", "INSERT needs a value: INSERT=..."},
        {"RESUME", ""},
    };
    for (const Case& c : cases) {
        CommandLine line;
        std::string error;
        ASSERT_TRUE(parseCommandLine(c.line, line, error)) << c.line << ": " << error;
        EXPECT_EQ(set.set(line).error, c.refused) << c.line;
    }
    // The refused INSERT never reached the extension, and RESUME arrived with an empty value.
    EXPECT_EQ(keys.heard, (std::vector<std::string>{"INSERT=NEWS", "INSERT=", "RESUME="}));
}

}  // namespace

// The numeric input lines in a dialog: key filters, reading the text,
// commits on button presses and on leaving the line, data records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/tv/tvfixture.h"
#include "tv/tdialog.h"
#include "tv/tkeys.h"
#include "views/numericinputline.h"

namespace {

enum : ushort { cmLineChanged = 10100, cmOtherChanged = 10101 };

// Records the broadcasts its lines send it.
class RecordingDialog : public TDialog {
public:
    RecordingDialog() : TDialog(TRect(0, 0, 40, 10), "Numbers") {}
    void handleEvent(TEvent& event) override
    {
        if (event.what == evBroadcast && event.message.command >= 10000)
            heard.push_back(event.message.command);
        TDialog::handleEvent(event);
    }
    std::vector<ushort> heard;
};

enum class Kind { hex, unsignedDec, signedDec };

const char* kindName(Kind k)
{
    return k == Kind::hex ? "hex" : k == Kind::unsignedDec ? "unsigned" : "signed";
}

class NumericLineTest : public TvTest {
protected:
    void SetUp() override
    {
        TvTest::SetUp();
        dialog = new RecordingDialog();
        app->deskTop->insert(dialog);
    }

    // A line at (2, 1) with maxLen 5 and an initial value 77 (0x77 for hex),
    // and a second line after it, so that Tab leaves the first one.
    TInputLine* make(Kind k, short maxLen = 5, short maxChars = -1)
    {
        if (maxChars < 0)
            maxChars = maxLen;
        TInputLine* l = nullptr;
        switch (k) {
        case Kind::hex: l = new HexInputLine(2, 1, maxLen, 0x77, cmLineChanged, maxChars); break;
        case Kind::unsignedDec: l = new UnsignedInputLine(2, 1, maxLen, 77, cmLineChanged, maxChars); break;
        case Kind::signedDec: l = new SignedInputLine(2, 1, maxLen, 77, cmLineChanged, maxChars); break;
        }
        dialog->insert(l);
        other = new UnsignedInputLine(2, 3, 5, 1, cmOtherChanged);
        dialog->insert(other);
        l->select();
        // Building moved the focus from line to line, and each commit on
        // leaving broadcast: start the record afresh.
        dialog->heard.clear();
        return l;
    }

    // A key as the event loop delivers it; true when some view took it.
    bool key(ushort keyCode)
    {
        TEvent e;
        e.what = evKeyDown;
        e.keyDown.keyCode = keyCode;
        e.keyDown.controlKeyState = 0;
        app->handleEvent(e);
        return e.what == evNothing;
    }
    void type(const std::string& s)
    {
        for (char c : s)
            key(keyCodeOfChar(static_cast<uchar>(c)));
    }
    void clearText() { key(kbCtrlY); }
    // What TButton::press broadcasts to its owner before its command.
    void pressButton() { message(dialog, evBroadcast, cmRecordHistory, nullptr); }
    void leave() { key(kbTab); }

    static long valueOf(TInputLine* l)
    {
        if (auto* h = dynamic_cast<HexInputLine*>(l))
            return static_cast<long>(h->value);
        if (auto* u = dynamic_cast<UnsignedInputLine*>(l))
            return u->value;
        return dynamic_cast<SignedInputLine*>(l)->value;
    }

    RecordingDialog* dialog = nullptr;
    UnsignedInputLine* other = nullptr;
};

TEST_F(NumericLineTest, ConstructionShowsTheValue)
{
    auto* h = new HexInputLine(2, 1, 5, 0xD3C2, 0);
    dialog->insert(h);
    EXPECT_EQ(h->getBounds(), TRect(2, 1, 9, 2));
    EXPECT_EQ(h->maxLen, 5);
    EXPECT_STREQ(h->data, "d3c2");
    EXPECT_EQ(text(3, 2, 5), "d3c2 ");
    EXPECT_NE(h->eventMask & evBroadcast, 0);

    auto* zero = new HexInputLine(2, 2, 5, 0, 0);
    auto* u = new UnsignedInputLine(2, 3, 5, 3000, 0);
    auto* s = new SignedInputLine(2, 4, 4, -90, 0);
    EXPECT_STREQ(zero->data, "0");
    EXPECT_STREQ(u->data, "3000");
    EXPECT_STREQ(s->data, "-90");
    EXPECT_EQ(s->getBounds(), TRect(2, 4, 8, 5));
    delete zero;
    delete u;
    delete s;
}

struct KeyCase {
    Kind kind;
    const char* typed;     // onto an emptied line
    const char* text;      // the text afterwards
};

const KeyCase keyCases[] = {
    {Kind::hex, "xG", ""},
    {Kind::hex, "F", "F"},
    {Kind::hex, "0aB9z", "0aB9"},
    {Kind::hex, "- ", ""},
    {Kind::hex, "123456", "12345"},   // maxLen 5
    {Kind::unsignedDec, "-", ""},
    {Kind::unsignedDec, "1a2 3+", "123"},
    {Kind::unsignedDec, "987654", "98765"},
    {Kind::signedDec, "-", "-"},
    {Kind::signedDec, "--", "-"},
    {Kind::signedDec, "- ", "-"},
    {Kind::signedDec, "5-", "5"},
    {Kind::signedDec, "5 ", "5"},
    {Kind::signedDec, " -5", " -5"},
    {Kind::signedDec, "-12x", "-12"},
    {Kind::signedDec, "  -1", "  -1"},
};

TEST_F(NumericLineTest, KeyFilters)
{
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " typing \"" + c.typed + "\"");
        TInputLine* l = make(c.kind);
        clearText();
        type(c.typed);
        EXPECT_STREQ(l->data, c.text);
        delete l;
        delete other;
    }
}

TEST_F(NumericLineTest, FilteredKeysAreLeftForTheWindowAndOthersPass)
{
    TInputLine* l = make(Kind::unsignedDec);
    clearText();
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCodeOfChar('x');
    l->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown) << "a refused character stays uncleared";
    EXPECT_TRUE(key(keyCodeOfChar('4')));
    EXPECT_TRUE(key(keyCodeOfChar('2')));
    EXPECT_TRUE(key(kbLeft)) << "editing keys are not filtered";
    EXPECT_TRUE(key(kbBack));
    EXPECT_STREQ(l->data, "2");
    // Codes 0x80..0xFF pass the filter; the line then takes them as text.
    key(0x0082);
    EXPECT_STREQ(l->data, "\x82" "2");
}

TEST_F(NumericLineTest, SignedLineTakesASignAfterABlankWhereverTheCursorIs)
{
    TInputLine* l = make(Kind::signedDec, 6);
    clearText();
    type("12");
    key(kbHome);
    type("-");
    EXPECT_STREQ(l->data, "-12") << "at the start of the text";
    type("-");
    EXPECT_STREQ(l->data, "-12") << "after a minus sign";
    key(kbHome);
    type(" ");
    type("-");
    EXPECT_STREQ(l->data, " --12") << "after a blank";
    EXPECT_FALSE(dynamic_cast<SignedInputLine*>(l)->parseText());
}

struct ParseCase {
    Kind kind;
    const char* text;
    bool ok;
    long value;    // after the parse (77 / 0x77 when it failed)
};

const ParseCase parseCases[] = {
    {Kind::hex, "d3c2", true, 0xD3C2},
    {Kind::hex, "FFFFFFFF", true, 0xFFFFFFFFL},
    {Kind::hex, "  1f", true, 0x1F},
    {Kind::hex, "0", true, 0},
    {Kind::hex, "1f ", false, 0x77},
    {Kind::hex, "", false, 0x77},
    {Kind::hex, "   ", false, 0x77},
    {Kind::hex, "1 2", false, 0x77},
    {Kind::unsignedDec, "65535", true, 65535},
    {Kind::unsignedDec, "0", true, 0},
    {Kind::unsignedDec, "08", true, 8},
    {Kind::unsignedDec, "09", true, 9},
    {Kind::unsignedDec, "010", true, 10},
    {Kind::unsignedDec, " 7", true, 7},
    {Kind::unsignedDec, "65536", false, 77},
    {Kind::unsignedDec, "99999", false, 77},
    {Kind::unsignedDec, "7 ", false, 77},
    {Kind::unsignedDec, "", false, 77},
    {Kind::unsignedDec, "-1", false, 77},
    {Kind::unsignedDec, "1a", false, 77},
    {Kind::signedDec, "32767", true, 32767},
    {Kind::signedDec, "-32768", true, -32768},
    {Kind::signedDec, " -5", true, -5},
    {Kind::signedDec, "-08", true, -8},
    {Kind::signedDec, "-", true, 0},
    {Kind::signedDec, "32768", false, 77},
    {Kind::signedDec, "-32769", false, 77},
    {Kind::signedDec, "- 5", false, 77},
    {Kind::signedDec, "--5", false, 77},
    {Kind::signedDec, "5-", false, 77},
    {Kind::signedDec, "", false, 77},
    {Kind::signedDec, " ", false, 77},
};

TEST_F(NumericLineTest, ReadingTheText)
{
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " \"" + c.text + "\"");
        TInputLine* l = make(c.kind, 6);
        std::strcpy(l->data, c.text);
        int ok = 0;
        if (auto* h = dynamic_cast<HexInputLine*>(l))
            ok = h->parseText();
        else if (auto* u = dynamic_cast<UnsignedInputLine*>(l))
            ok = u->parseText();
        else
            ok = dynamic_cast<SignedInputLine*>(l)->parseText();
        EXPECT_EQ(ok, c.ok ? 1 : 0);
        EXPECT_EQ(valueOf(l), c.value);
        EXPECT_EQ(l->valid(cmOK), c.ok);
        EXPECT_TRUE(l->valid(cmCancel));
        delete l;
        delete other;
    }
}

TEST_F(NumericLineTest, ALoneMinusCommitsAsZero)
{
    auto* s = static_cast<SignedInputLine*>(make(Kind::signedDec));
    clearText();
    type("-");
    leave();
    EXPECT_EQ(s->value, 0);
    EXPECT_STREQ(s->data, "0");
    EXPECT_EQ(dialog->heard, std::vector<ushort>{cmLineChanged});
}

TEST_F(NumericLineTest, LeavingAnEmptiedLineShowsTheOldValueWithoutABroadcast)
{
    for (Kind k : {Kind::hex, Kind::unsignedDec, Kind::signedDec}) {
        SCOPED_TRACE(kindName(k));
        dialog->heard.clear();
        TInputLine* l = make(k);
        clearText();
        EXPECT_STREQ(l->data, "");
        leave();
        EXPECT_EQ(dialog->current, other);
        EXPECT_STREQ(l->data, "77");
        EXPECT_EQ(valueOf(l), k == Kind::hex ? 0x77 : 77);
        EXPECT_TRUE(dialog->heard.empty());
        delete l;
        delete other;
    }
}

TEST_F(NumericLineTest, LeavingWithANewNumberStoresAndBroadcastsIt)
{
    for (Kind k : {Kind::hex, Kind::unsignedDec, Kind::signedDec}) {
        SCOPED_TRACE(kindName(k));
        dialog->heard.clear();
        TInputLine* l = make(k);
        clearText();
        type("12");
        leave();
        EXPECT_EQ(valueOf(l), k == Kind::hex ? 0x12 : 12);
        EXPECT_EQ(dialog->heard, std::vector<ushort>{cmLineChanged});
        delete l;
        delete other;
    }
}

TEST_F(NumericLineTest, ButtonPressHexCommitsAlwaysDecimalOnlyOnChange)
{
    // Unchanged text: the hex line broadcasts anyway, the decimal ones do not.
    for (Kind k : {Kind::hex, Kind::unsignedDec, Kind::signedDec}) {
        SCOPED_TRACE(kindName(k));
        dialog->heard.clear();
        TInputLine* l = make(k);
        pressButton();
        EXPECT_EQ(dialog->heard.size(), k == Kind::hex ? 1u : 0u);
        clearText();
        type("5");
        pressButton();
        EXPECT_EQ(valueOf(l), 5);
        EXPECT_EQ(dialog->heard.back(), cmLineChanged);
        delete l;
        delete other;
    }
}

TEST_F(NumericLineTest, ButtonPressWithAnInvalidText)
{
    // Hex: the stored value's text comes back. Decimal: the text stays as typed.
    auto* h = static_cast<HexInputLine*>(make(Kind::hex));
    clearText();
    pressButton();
    EXPECT_STREQ(h->data, "77");
    EXPECT_EQ(h->value, 0x77u);
    EXPECT_TRUE(dialog->heard.empty());
    delete h;
    delete other;

    auto* u = static_cast<UnsignedInputLine*>(make(Kind::unsignedDec, 6));
    clearText();
    type("70000");
    pressButton();
    EXPECT_STREQ(u->data, "70000");
    EXPECT_EQ(u->value, 77);
    EXPECT_TRUE(dialog->heard.empty());
    EXPECT_FALSE(dialog->valid(cmQuit)) << "the window refuses to close on a bad text";
    EXPECT_TRUE(dialog->valid(cmCancel));
    leave();
    EXPECT_STREQ(u->data, "77") << "leaving the line restores the text";
    EXPECT_TRUE(dialog->valid(cmQuit));
}

TEST_F(NumericLineTest, ValidStoresAParsedValueWithoutABroadcast)
{
    auto* u = static_cast<UnsignedInputLine*>(make(Kind::unsignedDec));
    clearText();
    type("123");
    EXPECT_TRUE(dialog->valid(cmOK));
    EXPECT_EQ(u->value, 123);
    EXPECT_TRUE(dialog->heard.empty());
}

TEST_F(NumericLineTest, DataRecordsCarryTheValueOnly)
{
    auto* h = new HexInputLine(2, 1, 5, 0xD3C2, 0);
    auto* u = new UnsignedInputLine(2, 2, 5, 3000, 0);
    auto* s = new SignedInputLine(2, 3, 4, -5, 0);
    dialog->insert(h);
    dialog->insert(u);
    dialog->insert(s);
    EXPECT_EQ(h->dataSize(), 4);
    EXPECT_EQ(u->dataSize(), 2);
    EXPECT_EQ(s->dataSize(), 2);

    std::uint32_t hv = 0x1234;
    std::uint16_t uv = 7;
    std::int16_t sv = -32768;
    h->setData(&hv);
    u->setData(&uv);
    s->setData(&sv);
    EXPECT_EQ(h->value, 0x1234u);
    EXPECT_EQ(u->value, 7);
    EXPECT_EQ(s->value, -32768);
    EXPECT_STREQ(h->data, "d3c2") << "setData leaves the text";
    EXPECT_STREQ(u->data, "3000");
    EXPECT_STREQ(s->data, "-5");
    EXPECT_EQ(text(3, 2, 4), "d3c2");

    std::uint32_t hout = 0;
    std::int16_t sout = 0;
    h->getData(&hout);
    s->getData(&sout);
    EXPECT_EQ(hout, 0x1234u);
    EXPECT_EQ(sout, -32768);

    h->showValue();
    h->drawView();
    EXPECT_EQ(text(3, 2, 4), "1234");
    s->setValue(-32768);
    EXPECT_STREQ(s->data, "-32768");
}

TEST_F(NumericLineTest, WideValuesAreShownWholeWithinTheTypingLimit)
{
    // The hardware window's phase line: four characters, a phase of -2790.
    auto* phase = new SignedInputLine(2, 1, 4, 0, 0);
    // The RDS settings window's local time difference: three characters in a
    // line of maxLen 4, and its PI line: four digits in a line of maxLen 5.
    auto* ltd = new SignedInputLine(2, 2, 4, 0, 0, 3);
    auto* pi = new HexInputLine(2, 3, 5, 0, 0, 4);
    dialog->insert(phase);
    dialog->insert(ltd);
    dialog->insert(pi);
    EXPECT_EQ(ltd->getBounds(), TRect(2, 2, 8, 3));
    EXPECT_EQ(pi->getBounds(), TRect(2, 3, 9, 4));

    phase->setValue(-2790);
    ltd->setValue(-100);
    pi->setValue(0xFFFFFFFFu);
    EXPECT_STREQ(phase->data, "-2790");
    EXPECT_STREQ(ltd->data, "-100");
    EXPECT_STREQ(pi->data, "ffffffff");
    EXPECT_EQ(phase->parseText(), 1);
    EXPECT_EQ(phase->value, -2790);
    EXPECT_EQ(text(3, 2, 4), "-279") << "the line scrolls over the rest";

    pi->select();
    clearText();
    type("d3c2a");
    EXPECT_STREQ(pi->data, "d3c2") << "the PI line takes four digits";
    ltd->select();
    clearText();
    type("-100");
    EXPECT_STREQ(ltd->data, "-10");

    // Typing onto a text longer than the limit inserts nothing.
    phase->setValue(-2790);
    phase->select();
    key(kbEnd);
    type("1");
    EXPECT_STREQ(phase->data, "-2790");
    // Overwriting replaces a character; the sign never silently disappears.
    key(kbIns);
    key(kbHome);
    key(kbRight);
    type("1");
    EXPECT_STREQ(phase->data, "-1790");
    key(kbEnd);
    type("5");
    EXPECT_STREQ(phase->data, "-1790");
}

}  // namespace

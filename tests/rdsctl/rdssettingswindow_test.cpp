// The RDS settings window: its read-outs of the coder's reports, and the
// frames that "~S~end" puts on the line, with the communication task running
// against the simulated coder on COM1 (the in-process line of RDS_COM1=sim,
// on the test clock), every byte the PC sends recorded on its way.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "coder/simline.h"
#include "link/commtask.h"
#include "pc/linebackend.h"
#include "pc/platform.h"
#include "pc/testclock.h"
#include "tests/rdsctl/settingsfixture.h"
#include "tv/tcheckboxes.h"
#include "views/onoffindicator.h"
#include "views/shellcommands.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Codes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------- read-outs

TEST_F(SettingsWindowTest, ShowsPlaceholdersUntilTheCoderReports)
{
    EXPECT_EQ(win->getBounds(), TRect(1, 2, 76, 21));
    EXPECT_EQ(shown(51, 1, 4), "****");
    EXPECT_EQ(shown(65, 5, 6), "******");
    EXPECT_EQ(shown(58, 3, 3), "***");
    for (int row = 2; row < 6; ++row)
        EXPECT_EQ(shown(28, row, 3), "***") << row;
    EXPECT_EQ(win->piInput->value, 0u);
    EXPECT_EQ(win->ltdInput->value, 0);
    EXPECT_EQ(win->tpBox->value, 0);
    EXPECT_EQ(win->diBoxes->value, 0);
    EXPECT_EQ(list()->count, 0);
    EXPECT_EQ(win->coderAfList->count, 0);
}

TEST_F(SettingsWindowTest, ReportsShowInTheReadOutsAndOverwriteTheControls)
{
    std::uint16_t pi = 0x0A1F;
    report(3, &pi);
    EXPECT_EQ(shown(51, 1, 4), "a1f ");
    EXPECT_EQ(win->piInput->value, 0x0A1Fu);
    EXPECT_STREQ(win->piInput->data, "a1f");
    pi = 0;
    report(3, &pi);
    EXPECT_EQ(shown(51, 1, 4), "0   ") << "no padding zeros";

    std::uint16_t ltd = 0xFFFE;
    report(4, &ltd);
    EXPECT_EQ(shown(65, 5, 6), "-2    ");
    EXPECT_EQ(win->ltdInput->value, -2);
    EXPECT_STREQ(win->ltdInput->data, "-2");

    report(17);
    EXPECT_EQ(shown(58, 3, 3), "On ");
    EXPECT_EQ(win->tpBox->value, 1);
    report(16);
    EXPECT_EQ(shown(58, 3, 3), "Off");
    EXPECT_EQ(win->tpBox->value, 0);

    report(0xA5);
    const char* expected[] = {"On ", "Off", "On ", "Off"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown(28, 2 + i, 3), expected[i]) << "d" << i;
    EXPECT_EQ(win->diBoxes->value, 0b0101) << "Stereo (d0) and Compressed (d2)";
    report(0xA0);
    EXPECT_EQ(win->diBoxes->value, 0);

    report(5, &pi);  // not this window's
    report(18);
    EXPECT_EQ(shown(58, 3, 3), "Off");
}

// ---------------------------------------------------------------- frames

// Every byte the PC sends, recorded on its way to the far end.
class RecordingLine : public pc::LineBackend {
public:
    explicit RecordingLine(pc::LineBackend& far) : far_(far) {}
    void service(std::int64_t nowNs) override { far_.service(nowNs); }
    void setFormat(const pc::LineFormat& format) override { far_.setFormat(format); }
    void setModemControl(bool dtr, bool rts) override { far_.setModemControl(dtr, rts); }
    bool receive(std::uint8_t& data, std::uint8_t& errors) override { return far_.receive(data, errors); }
    bool transmitterReady() override { return far_.transmitterReady(); }
    bool transmitterEmpty() override { return far_.transmitterEmpty(); }
    void transmit(std::uint8_t byte) override
    {
        sent.push_back(byte);
        far_.transmit(byte);
    }
    pc::ModemStatus modemStatus() override { return far_.modemStatus(); }
    pc::TIdleWaitInfo idleWait() override { return far_.idleWait(); }

    Bytes sent;

private:
    pc::LineBackend& far_;
};

struct Frame {
    Bytes payload;  // as far as it has been sent
    bool complete;
};

// The frames in what the PC sent: NOT L, L, the header's check block, L
// payload bytes, the frame's check block. Bytes before the first frame start
// (a frame the task had begun before the recording) are skipped.
std::vector<Frame> framesIn(const Bytes& sent)
{
    std::vector<Frame> frames;
    std::size_t i = 0;
    while (i + 4 <= sent.size()) {
        const unsigned notL = sent[i] << 8 | sent[i + 1];
        const unsigned l = sent[i + 2] << 8 | sent[i + 3];
        if ((notL ^ l) != 0xFFFF) {
            ++i;
            continue;
        }
        const std::size_t start = i + 9;
        const std::size_t end = std::min(sent.size(), start + l);
        Frame f;
        if (start < end)
            f.payload.assign(sent.begin() + static_cast<std::ptrdiff_t>(start),
                             sent.begin() + static_cast<std::ptrdiff_t>(end));
        f.complete = start + l + 5 <= sent.size();
        frames.push_back(f);
        i = start + l + 5;
    }
    return frames;
}

bool isPoll(const Bytes& payload)
{
    return payload.size() == 4 && payload[0] == 0 && payload[1] == 0;
}

Bytes afFrame(const Codes& codes)
{
    Bytes b{0x00, 0x01, static_cast<std::uint8_t>(codes.size() >> 8), static_cast<std::uint8_t>(codes.size())};
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

class SettingsLinkTest : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        pc::attachLine(1, &line);
    }
    void TearDown() override
    {
        // Nothing of ours stays queued for whoever runs the task next, and
        // the task is back to its short poll time-out: at program end it
        // waits out its last wait, begun on this clock, on the real one.
        EXPECT_TRUE(runLink([] { return commTask.queueHead() == nullptr; }));
        const std::uint32_t polls = coder.model().counters().polls;
        EXPECT_TRUE(runLink([&] { return coder.model().counters().polls >= polls + 2; }));
        pc::attachLine(1, nullptr);
        SettingsWindowTest::TearDown();
    }
    // Passes of the programs' loop until done() holds or limitNs of line
    // time have passed: the task's slice, then a sleep until the line's next
    // event (the clock jumps there).
    bool runLink(const std::function<bool()>& done, std::int64_t limitNs = 20'000'000'000)
    {
        const std::int64_t end = clock.now() + limitNs;
        while (clock.now() < end) {
            if (done())
                return true;
            commTask.resume(1);
            const pc::TIdleWaitInfo w = pc::idleWait();
            if (w.deadlineNs > clock.now())
                clock.set(w.deadlineNs);
        }
        return done();
    }
    // The payloads of the command frames sent completely so far.
    std::vector<Bytes> commands() const
    {
        std::vector<Bytes> out;
        for (const Frame& f : framesIn(line.sent))
            if (f.complete && !isPoll(f.payload))
                out.push_back(f.payload);
        return out;
    }
    bool commandsSent(std::size_t n)
    {
        return runLink([&] { return commands().size() >= n; });
    }
    void send() { message(win, evCommand, cmSend, nullptr); }

    // Time moves only by the line's events. It starts where the machine's
    // own clock starts, so that at program end the task's last wait, begun
    // on this clock, is over after the test's few seconds of line time.
    pc::TestClock clock{0, 0};
    SimLine coder;
    RecordingLine line{coder};
};

TEST_F(SettingsLinkTest, SendBeforeAnyReportSendsTheFiveSettingsInOrder)
{
    send();
    ASSERT_TRUE(commandsSent(5));
    const std::vector<Bytes> want = {
        {0x00, 0x03, 0x00, 0x00},
        {0x00, 0x04, 0x00, 0x00},
        {0x00, 0x10},
        {0x00, 0xA0},
        {0x00, 0x01, 0x00, 0x00},
    };
    EXPECT_EQ(commands(), want);
}

TEST_F(SettingsLinkTest, TheControlsValuesGoOut)
{
    win->ltdInput->select();
    // A minus sign goes only at the start of the text. (An empty line would
    // refuse the end of the test's event loop: it is no number.)
    be->pushKey(kbCtrlY);
    type("-2");
    win->piInput->select();
    type("beef");
    click(36, 3);   // "Traffic Programme"
    click(3, 4);    // "Compressed (d2)"
    win->afList->select();
    type("1\r100\rf\r");
    click(66, 1);  // "Send"
    ASSERT_TRUE(commandsSent(5));
    const std::vector<Bytes> want = {
        {0x00, 0x03, 0xBE, 0xEF},
        {0x00, 0x04, 0xFF, 0xFE},
        {0x00, 0x11},
        {0x00, 0xA4},
        afFrame({1, 100, 205}),
    };
    EXPECT_EQ(commands(), want);

    // The coder reports its new settings, its AF list among them.
    ASSERT_TRUE(runLink([&] { return win->coderAfList->count == 3; }));
    EXPECT_EQ(codes(win->coderAfList), (Codes{1, 100, 205}));
    ASSERT_TRUE(runLink([&] { return shown(51, 1, 4) == "beef"; }));
    keys({kbEsc});
    EXPECT_EQ(coderCell(0), padded("1", 6));
    EXPECT_EQ(coderCell(2), padded("Filler", 6));
}

TEST_F(SettingsLinkTest, SendTwiceBeforeTheTaskSendsGoesOutOnceWithTheNewestValues)
{
    send();
    win->piInput->setValue(0x1234);
    win->tpBox->press(0);
    win->diBoxes->press(3);
    AfListData second{};
    second.count = 2;
    second.codes[0] = 7;
    second.codes[1] = 8;
    list()->setData(&second);
    send();
    ASSERT_TRUE(commandsSent(5));
    ASSERT_TRUE(runLink([] { return commTask.queueHead() == nullptr; }));
    const std::vector<Bytes> want = {
        {0x00, 0x03, 0x12, 0x34},
        {0x00, 0x04, 0x00, 0x00},
        {0x00, 0x11},
        {0x00, 0xA8},
        afFrame({7, 8}),
    };
    EXPECT_EQ(commands(), want);
}

TEST_F(SettingsLinkTest, ASecondSendWhileTheListIsOnTheWireDoesNotTearIt)
{
    Codes first(200), second(60);
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<std::uint8_t>(1 + i);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<std::uint8_t>(204 - i);
    reportList(first);
    send();

    // Halfway through the AF list frame, the operator changes the list and
    // sends again.
    auto afHalfSent = [&] {
        for (const Frame& f : framesIn(line.sent))
            if (!f.complete && f.payload.size() > 100 && f.payload[1] == 0x01)
                return true;
        return false;
    };
    ASSERT_TRUE(runLink(afHalfSent));
    reportList(second);
    send();

    ASSERT_TRUE(commandsSent(10));
    const std::vector<Bytes> got = commands();
    EXPECT_EQ(got[4], afFrame(first)) << "the frame went out whole, with the list it began with";
    EXPECT_EQ(got[9], afFrame(second)) << "then the new list, in a frame of its own";
    // The other four went again too, in their order, ahead of the list.
    for (std::size_t i = 5; i < 9; ++i)
        EXPECT_EQ(got[i][1] & 0xF0, got[i - 5][1] & 0xF0) << i;
}

TEST_F(SettingsLinkTest, AReportedListOf1024CodesFillsBothLists)
{
    Codes full(1024);
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<std::uint8_t>(i % 256);
    AfListData d{};
    d.count = 1024;
    std::copy(full.begin(), full.end(), d.codes);
    list()->setData(&d);
    send();
    ASSERT_TRUE(commandsSent(5));
    EXPECT_EQ(commands()[4], afFrame(full));
    ASSERT_TRUE(runLink([&] { return win->coderAfList->count == 1024; }));
    EXPECT_EQ(codes(win->coderAfList), full);
    EXPECT_EQ(win->coderAfList->range, 1024) << "a full list has no empty slot";
}

}  // namespace

// Each fault trigger of the simulated coder, shown once against a twin model
// that behaves: same seed, same frames, and the difference is the fault.
#include <gtest/gtest.h>

#include <functional>

#include "coder/codermodel.h"
#include "tests/coder/pcside.h"

namespace {

const Bytes piCommand{0x00, 0x03, 0x12, 0x34};

struct Exchange {
    Bytes payload;                  // what the PC sent
    std::vector<OutByte> clean;     // the twin's answer
    std::vector<OutByte> faulty;    // the faulty coder's answer
    std::uint64_t answerAt;         // when the frame's last byte came
    const CoderModel* coder;
};

Bytes values(const std::vector<OutByte>& out)
{
    Bytes v;
    for (const OutByte& b : out)
        v.push_back(b.value);
    return v;
}

int countDiffering(const std::vector<OutByte>& a, const std::vector<OutByte>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i].value != b[i].value;
    return n;
}

int countFlagged(const std::vector<OutByte>& out, std::uint8_t flag)
{
    int n = 0;
    for (const OutByte& b : out)
        n += (b.lineStatus & flag) != 0;
    return n;
}

struct FaultCase {
    Fault fault;
    bool onPoll;  // the exchange it is shown on: a full poll, or the PI command
    std::function<void(const Exchange&)> expect;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << faultName(c.fault); }

const FaultCase faultCases[] = {
    {Fault::silence, true, [](const Exchange& e) { EXPECT_TRUE(e.faulty.empty()); }},
    {Fault::corruptByte, true,
     [](const Exchange& e) {
         ASSERT_EQ(e.faulty.size(), e.clean.size());
         EXPECT_EQ(countDiffering(e.clean, e.faulty), 1);
         EXPECT_EQ(countFlagged(e.faulty, 0xFF), 0);
         EXPECT_NE(readReplies(e.payload, values(e.faulty)).error, "");
     }},
    {Fault::parityError, false,
     [](const Exchange& e) {
         EXPECT_EQ(values(e.faulty), values(e.clean));
         EXPECT_EQ(countFlagged(e.faulty, lineParityError), 1);
         EXPECT_EQ(countFlagged(e.faulty, lineFramingError), 0);
     }},
    {Fault::framingError, true,
     [](const Exchange& e) {
         EXPECT_EQ(values(e.faulty), values(e.clean));
         EXPECT_EQ(countFlagged(e.faulty, lineFramingError), 1);
         EXPECT_EQ(countFlagged(e.faulty, lineParityError), 0);
     }},
    {Fault::wrongAck, false,
     [](const Exchange& e) {
         ASSERT_EQ(e.faulty.size(), 5u);
         EXPECT_EQ(countDiffering(e.clean, e.faulty), 1);
         EXPECT_EQ(e.coder->state().pi, 0x1234);  // the frame itself came through
     }},
    {Fault::unknownItem, true,
     [](const Exchange& e) {
         EXPECT_EQ(readReplies(e.payload, values(e.faulty)).error, "format error: item 8");
     }},
    {Fault::oversizedLength, true,
     [](const Exchange& e) {
         EXPECT_EQ(readReplies(e.payload, values(e.faulty)).error, "format error: item 1 length 1025");
     }},
    {Fault::slowByte, false,
     [](const Exchange& e) {
         EXPECT_EQ(values(e.faulty), values(e.clean));
         std::size_t late = e.faulty.size();
         for (std::size_t i = 0; i < e.faulty.size(); ++i)
             if (e.faulty[i].notBefore != e.answerAt) {
                 late = i;
                 break;
             }
         ASSERT_LT(late, e.faulty.size());
         // Later than its turn by more than the 50-tick acknowledgement time-out.
         EXPECT_GE(e.faulty[late].notBefore, e.answerAt + late * CoderModel::charTimeNs + 2'800 * msNs);
         for (std::size_t i = late; i < e.faulty.size(); ++i)
             EXPECT_GE(e.faulty[i].notBefore, e.faulty[late].notBefore);
     }},
    {Fault::garbage, true,
     [](const Exchange& e) {
         EXPECT_NE(values(e.faulty), values(e.clean));
         EXPECT_NE(readReplies(e.payload, values(e.faulty)).error, "");
     }},
};

struct FaultTest : ::testing::TestWithParam<FaultCase> {
    CoderModel clean{CoderVariant::q47, 7};
    CoderModel faulty{CoderVariant::q47, 7};
    Line cleanLine{clean};
    Line faultyLine{faulty};

    Exchange both(const Bytes& payload)
    {
        Exchange e{payload, cleanLine.exchange(payload), {}, 0, &faulty};
        e.answerAt = faultyLine.now + (commandFrame(payload).size() - 1) * CoderModel::charTimeNs;
        e.faulty = faultyLine.exchange(payload);
        return e;
    }
};

TEST_P(FaultTest, ShowsItsEffectOnce)
{
    const FaultCase& c = GetParam();
    faulty.faults().requestOnce(c.fault);
    const Bytes mine = c.onPoll ? pollPayload(2) : piCommand;
    const Bytes other = c.onPoll ? piCommand : pollPayload(2);
    const bool appliesToBoth = c.fault != Fault::wrongAck && c.fault != Fault::unknownItem &&
                               c.fault != Fault::oversizedLength;
    if (!appliesToBoth) {
        // The request waits through an exchange of the other kind.
        const Exchange first = both(other);
        EXPECT_EQ(values(first.faulty), values(first.clean));
    }
    c.expect(both(mine));
    EXPECT_EQ(faulty.counters().faults[static_cast<std::size_t>(c.fault)], 1u);
    // Spent: the next exchanges are clean again.
    for (const Bytes& p : {mine, other, pollPayload(2)}) {
        const Exchange after = both(p);
        EXPECT_EQ(values(after.faulty), values(after.clean));
        EXPECT_EQ(countFlagged(after.faulty, 0xFF), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(faultCases),
                         [](const auto& info) {
                             std::string n = faultName(info.param.fault);
                             std::erase(n, '-');
                             return n;
                         });

TEST(FaultTable, EveryFaultHasACase)
{
    EXPECT_EQ(std::size(faultCases), faultCount);
}

TEST(FaultRates, FireAtAboutTheirRateAndRepeatWithTheSeed)
{
    CoderModel a{CoderVariant::q47, 42};
    CoderModel b{CoderVariant::q47, 42};
    Line la{a};
    Line lb{b};
    a.faults().setRate(Fault::silence, 0.25);
    b.faults().setRate(Fault::silence, 0.25);
    int silent = 0;
    for (int i = 0; i < 400; ++i) {
        const Bytes ra = la.send(pollPayload(2));
        EXPECT_EQ(ra, lb.send(pollPayload(2)));
        silent += ra.empty();
    }
    EXPECT_GT(silent, 70);
    EXPECT_LT(silent, 130);
    EXPECT_EQ(a.counters().faults[static_cast<std::size_t>(Fault::silence)], unsigned(silent));

    a.faults().setRate(Fault::silence, 1.0);
    EXPECT_TRUE(la.send(pollPayload(2)).empty());
    a.faults().clear();
    EXPECT_FALSE(la.send(pollPayload(2)).empty());
}

TEST(FaultRates, DamagedFrameConsumesNoRequest)
{
    CoderModel coder;
    Line line{coder};
    coder.faults().requestOnce(Fault::silence);
    Bytes frame = commandFrame(piCommand);
    frame.back() ^= 1;
    for (std::uint8_t b : frame)
        coder.receive(b, line.now);
    EXPECT_TRUE(coder.faults()[Fault::silence].once);
    EXPECT_TRUE(line.send(piCommand).empty());
}

}  // namespace

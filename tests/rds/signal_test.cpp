// The signal: the modulator's output through our demodulator, clean and
// with noise; its level, its phase against the pilot, the test patterns,
// and the sample formats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "rds/demodulator.h"
#include "rds/groupbits.h"
#include "rds/sampleformat.h"
#include "tests/rds/channel.h"
#include "tests/rds/rdsfixture.h"

namespace {

std::vector<rds::Group> someGroups(int n)
{
    rds::GroupEncoder e;
    return encode(e, fullState(), n);
}

void expectFullStateShown(const rds::ReceiverView& v)
{
    EXPECT_EQ(v.pi, 0xD3C1);
    EXPECT_EQ(v.ps, "HELLO   ");
    EXPECT_EQ(v.radioText, "NEWS AT NINE");
    EXPECT_EQ(v.pty, 10);
    EXPECT_EQ(v.tp, true);
    EXPECT_EQ(v.music, true);
    EXPECT_EQ(v.di, 1);
    EXPECT_EQ(v.af, (std::vector<rds::AfFrequency>{{false, 1}, {false, 100}, {false, 204}}));
}

class SignalRateTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalRateTest, ACleanSignalDecodesWhole)
{
    const std::vector<rds::Group> groups = someGroups(60);
    const rds::Receiver rx = receiveSignal(modulate(groups, GetParam(), {}), GetParam());
    expectFullStateShown(rx.view());
    EXPECT_EQ(rx.counts().incomplete, 0u);
    // The filter's delay holds back the last bits; the rest all came through.
    EXPECT_GE(rx.counts().groups, groups.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, SignalRateTest, ::testing::Values(192000, 228000));

TEST(SignalTest, WithNoiseErrorsAreDetectedAndNeverShown)
{
    const int rate = 228000;
    std::vector<float> signal = modulate(someGroups(400), rate, {1000, 1760, rds::TestPattern::none});
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0, 0.55f);
    for (float& x : signal)
        x += noise(rng);
    const rds::ReceiverView truth = receiveSignal(modulate(someGroups(60), rate, {}), rate).view();
    int checked = 0;
    const rds::Receiver rx = receiveSignal(signal, rate, [&](const rds::Receiver& r) {
        // Every field, once shown, is the true one.
        const rds::ReceiverView& v = r.view();
        ++checked;
        if (v.pi) {
            EXPECT_EQ(v.pi, truth.pi);
        }
        if (v.ps) {
            EXPECT_EQ(v.ps, truth.ps);
        }
        if (v.radioText) {
            EXPECT_EQ(v.radioText, truth.radioText);
        }
        if (v.pty) {
            EXPECT_EQ(v.pty, truth.pty);
        }
        if (v.tp) {
            EXPECT_EQ(v.tp, truth.tp);
        }
        if (v.ta) {
            EXPECT_EQ(v.ta, truth.ta);
        }
        if (v.music) {
            EXPECT_EQ(v.music, truth.music);
        }
        if (v.di) {
            EXPECT_EQ(v.di, truth.di);
        }
        if (v.af) {
            EXPECT_EQ(v.af, truth.af);
        }
    });
    EXPECT_GT(checked, 300);
    // The noise did damage blocks, and the fields still all came through.
    EXPECT_GT(rx.counts().incomplete, 10u);
    expectFullStateShown(rx.view());
}

double rms(const std::vector<float>& x)
{
    double sum = 0;
    for (float v : x)
        sum += double(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

TEST(SignalTest, AmplitudeSetsTheLevelInHalfMillivoltsPeakToPeak)
{
    const std::vector<rds::Group> groups = someGroups(30);
    const std::vector<float> a3000 = modulate(groups, 228000, {3000, 1760, rds::TestPattern::none});
    const std::vector<float> a3512 = modulate(groups, 228000, {3512, 1760, rds::TestPattern::none});
    // "Amp 512" from 3000: the level grows by 512 units, 3512/3000.
    EXPECT_NEAR(rms(a3512) / rms(a3000), 3512.0 / 3000.0, 1e-4);
    // 4095 units are 2.0475 V peak-to-peak; full scale is 1.024 V peak.
    EXPECT_DOUBLE_EQ(rds::Modulator::peakVolts(4095), 1.02375);
    EXPECT_DOUBLE_EQ(rds::Modulator::peakVolts(5000), 1.02375);
    float peak = 0;
    for (float v : modulate(groups, 228000, {4095, 1760, rds::TestPattern::none}))
        peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 1.02375 / 1.024 + 1e-6);
    EXPECT_GT(peak, 0.8 * 1.02375 / 1.024);
    EXPECT_EQ(rms(modulate(groups, 228000, {0, 1760, rds::TestPattern::none})), 0.0);
}

// The carrier's angle against the pilot's third harmonic: the signal's
// correlation with the in-phase and quadrature signals of the same bits.
double measuredDegrees(std::uint16_t phaseWord)
{
    const std::vector<rds::Group> groups = someGroups(12);
    const std::vector<float> x = modulate(groups, 228000, {2000, phaseWord, rds::TestPattern::none});
    const std::vector<float> i = modulate(groups, 228000, {2000, 1760, rds::TestPattern::none});
    const std::vector<float> q = modulate(groups, 228000, {2000, 1760 + 55, rds::TestPattern::none});
    double ci = 0, cq = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        ci += double(x[n]) * i[n];
        cq += double(x[n]) * q[n];
    }
    return std::atan2(cq, ci) * 180 / std::numbers::pi;
}

TEST(SignalTest, ThePhaseWordTurnsTheCarrier220CountsATurn)
{
    const struct {
        std::uint16_t word;
        double degrees;
    } cases[] = {{1760, 0}, {1815, 90}, {1705, -90}, {1870, 180}, {1980, 0}, {1777, 17 * 360.0 / 220}};
    for (const auto& c : cases) {
        double d = measuredDegrees(c.word) - c.degrees;
        d -= 360 * std::round(d / 360);
        EXPECT_NEAR(d, 0, 0.5) << c.word;
    }
}

TEST(SignalTest, TheCarrierTurningOnTheAirIsFollowed)
{
    const std::vector<rds::Group> groups = someGroups(80);
    rds::Modulator m(192000);
    std::vector<float> x;
    for (std::size_t g = 0; g < groups.size(); ++g)
        m.group(rds::groupToBits(groups[g]), {2000, static_cast<std::uint16_t>(1760 + 55 * (g / 20)), {}}, x);
    const rds::Receiver rx = receiveSignal(x, 192000);
    expectFullStateShown(rx.view());
    EXPECT_LE(rx.counts().incomplete, 3u);  // a turn by 90 degrees may cost a block
}

struct PatternCase {
    rds::TestPattern pattern;
    int periodBits;  // of the signal
    std::vector<std::uint8_t> bits;  // the data bits a receiver takes
};

TEST(SignalTest, TestPatternsReplaceTheData)
{
    const PatternCase cases[] = {
        {rds::TestPattern::zeros, 1, {0, 0, 0, 0}},
        {rds::TestPattern::ones, 2, {1, 1, 1, 1}},
        {rds::TestPattern::alternating, 4, {0, 1, 0, 1}},
    };
    const int rate = 228000;  // 192 samples a bit
    for (const PatternCase& c : cases) {
        const std::vector<float> x = modulate(someGroups(4), rate, {2000, 1760, c.pattern});
        // Past the filter's start, the signal repeats with the pattern's period and no shorter one.
        const std::size_t from = 20 * 192;
        auto repeats = [&](std::size_t period) {
            for (std::size_t n = from; n + period < x.size(); ++n)
                if (std::abs(x[n] - x[n + period]) > 1e-5)
                    return false;
            return true;
        };
        EXPECT_TRUE(repeats(192u * static_cast<std::size_t>(c.periodBits))) << c.periodBits;
        if (c.periodBits > 1) {
            EXPECT_FALSE(repeats(192u * static_cast<std::size_t>(c.periodBits) / 2)) << c.periodBits;
        }
        rds::Demodulator d(rate);
        std::vector<std::uint8_t> bits;
        d.samples(x.data(), x.size(), bits);
        ASSERT_GT(bits.size(), 100u);
        // Away from the start (the filter's delay), in the pattern's phase.
        std::vector<std::uint8_t> seen(bits.begin() + 40, bits.begin() + 44);
        if (c.pattern == rds::TestPattern::alternating && seen[0] == 1)
            seen.assign(bits.begin() + 41, bits.begin() + 45);
        EXPECT_EQ(seen, c.bits);
    }
}

// A recording's own clock and carrier: the bit clock and the carrier are
// followed, at the rates SDR recordings come in.
struct TrackingCase {
    int rate;
    double offsetHz;
    double ppm;
};

void PrintTo(const TrackingCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.offsetHz << " Hz off, " << c.ppm << " ppm";
}

class SignalTrackingTest : public ::testing::TestWithParam<TrackingCase> {};

TEST_P(SignalTrackingTest, AtLeastNineGroupsInTenComeThrough)
{
    const std::vector<rds::Group> groups = someGroups(60);
    ChannelSettings c;
    c.rate = GetParam().rate;
    c.carrierOffsetHz = GetParam().offsetHz;
    c.clockPpm = GetParam().ppm;
    const rds::Receiver rx = receiveSignal(channelSignal(groups, c), c.rate);
    EXPECT_GE(rx.counts().groups - rx.counts().incomplete, 54u);
    expectFullStateShown(rx.view());
}

INSTANTIATE_TEST_SUITE_P(Recordings, SignalTrackingTest,
                         ::testing::Values(TrackingCase{228000, 0, 200}, TrackingCase{228000, 0, -200},
                                           TrackingCase{228000, 50, 0}, TrackingCase{228000, -50, 0},
                                           TrackingCase{228000, 5, 100}, TrackingCase{228000, -50, -200},
                                           TrackingCase{128000, 20, 150}, TrackingCase{171000, -30, 100},
                                           TrackingCase{192000, 0, 0}, TrackingCase{240000, 10, -150},
                                           TrackingCase{250000, -20, 200}, TrackingCase{2400000, 5, 50}));

// The timing and the carrier are found when the signal begins, after
// silence or noise, not only at the start of the recording.
TEST(SignalTest, ASignalThatBeginsLaterIsFound)
{
    const std::vector<rds::Group> groups = someGroups(40);
    ChannelSettings c;
    c.carrierOffsetHz = -30;
    c.clockPpm = 150;
    const std::vector<float> signal = channelSignal(groups, c);
    for (const float level : {0.0f, 0.05f}) {
        std::vector<float> x(3 * 228000);
        std::mt19937 rng(9);
        std::normal_distribution<float> noise(0, level);
        for (float& v : x)
            v = level > 0 ? noise(rng) : 0;
        x.insert(x.end(), signal.begin(), signal.end());
        const rds::Receiver rx = receiveSignal(x, 228000);
        EXPECT_GE(rx.counts().groups - rx.counts().incomplete, 34u) << level;  // a few while it is searched for
        expectFullStateShown(rx.view());
    }
}

// Whatever a file holds, the demodulator goes on: a bit a bit's time.
TEST(SignalTest, GarbageInGivesBitsOnTime)
{
    std::vector<float> x(20 * 228000 / 10);
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> any(-2, 2);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = i % 1000 == 7 ? std::numeric_limits<float>::quiet_NaN()
             : i % 1000 == 9 ? std::numeric_limits<float>::infinity()
             : i % 5000 == 11 ? 3e38f
             : i < 228000 ? 0 : any(rng);
    rds::Demodulator d(228000);
    std::vector<std::uint8_t> bits;
    d.samples(x.data(), x.size(), bits);
    // Less the few the matched filter holds back at the end.
    const double expected = static_cast<double>(x.size()) / 192;
    EXPECT_GT(static_cast<double>(bits.size()), expected - 8);
    EXPECT_LT(static_cast<double>(bits.size()), expected + 4);
}

TEST(SignalTest, TheDemodulatorTakesRatesFrom128kHzTo2400kHzInWhole100Hz)
{
    const struct {
        int rate;
        bool taken;
    } cases[] = {{127900, false}, {128000, true}, {171000, true}, {176400, true}, {192000, true}, {228000, true},
                 {250000, true}, {2400000, true}, {2400100, false}, {192050, false}, {44100, false}};
    for (const auto& c : cases)
        EXPECT_EQ(rds::Demodulator::rateProblem(c.rate).empty(), c.taken) << c.rate;
}

TEST(SampleFormatTest, WavHeadersAndSamples)
{
    rds::SampleFormat f;
    ASSERT_TRUE(rds::parseSampleKind("wav16", f));
    f.rate = 192000;
    const std::vector<std::uint8_t> h = rds::wavHeader(f, 1000);
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
    EXPECT_EQ(h[4] | h[5] << 8, 1036);
    EXPECT_EQ(h[20], 1);                          // PCM
    EXPECT_EQ(h[24] | h[25] << 8 | h[26] << 16, 192000);
    EXPECT_EQ(h[34], 16);                         // bits a sample
    EXPECT_EQ(h[40] | h[41] << 8, 1000);
    // A stream of unknown length says so with the largest sizes.
    const std::vector<std::uint8_t> open = rds::wavHeader(f, ~0ull);
    EXPECT_EQ(open[4] & open[5] & open[6] & open[7], 0xFF);

    std::vector<std::uint8_t> bytes;
    rds::encodeSamples({1.0f, -1.0f, 0.5f, 2.0f}, f, bytes);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xFF, 0x7F, 0x01, 0x80, 0x00, 0x40, 0xFF, 0x7F}));

    ASSERT_TRUE(rds::parseSampleKind("rawfloat", f));
    EXPECT_TRUE(f.raw && f.floatSamples);
    bytes.clear();
    rds::encodeSamples({1.0f}, f, bytes);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_FALSE(rds::parseSampleKind("mp3", f));
}

// WAV files as recorders write them, read back: a few chunks built here.
std::vector<std::uint8_t> le(std::uint32_t v, int bytes)
{
    std::vector<std::uint8_t> b;
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::uint8_t> chunk(const char* id, const std::vector<std::uint8_t>& body, std::uint32_t size = ~0u)
{
    std::vector<std::uint8_t> c(id, id + 4);
    c = c + le(size == ~0u ? static_cast<std::uint32_t>(body.size()) : size, 4) + body;
    if (body.size() % 2 && size == ~0u)
        c.push_back(0);
    return c;
}

// A "fmt " chunk; sub >= 0: WAVE_FORMAT_EXTENSIBLE with that sub-format code.
std::vector<std::uint8_t> format(int code, int channels, int rate, int bits, int sub = -1)
{
    const int block = channels * bits / 8;
    std::vector<std::uint8_t> f = le(sub >= 0 ? 0xFFFE : static_cast<std::uint32_t>(code), 2) + le(channels, 2) +
                                  le(rate, 4) + le(rate * block, 4) + le(block, 2) + le(bits, 2);
    if (sub >= 0) {
        const std::vector<std::uint8_t> guid = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        f = f + le(22, 2) + le(bits, 2) + le(4, 4) + le(static_cast<std::uint32_t>(sub), 2) + guid;
    }
    return chunk("fmt ", f);
}

std::vector<std::uint8_t> riff(const std::vector<std::uint8_t>& chunks)
{
    const std::vector<std::uint8_t> head = {'R', 'I', 'F', 'F'};
    return head + le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + std::vector<std::uint8_t>{'W', 'A', 'V', 'E'} +
           chunks;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t n)
{
    bytes.resize(n);
    return bytes;
}

// The sub-format GUID's last byte changed.
std::vector<std::uint8_t> foreignGuid(std::vector<std::uint8_t> wav)
{
    wav[12 + 8 + 39] ^= 0xFF;
    return wav;
}

struct WavCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    rds::WavRead result;
    int rate;
    bool floatSamples;
    std::size_t dataAt;
    std::uint64_t dataBytes;
    const char* error;
};

void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::uint8_t> data8 = chunk("data", std::vector<std::uint8_t>(8, 0));
constexpr std::uint64_t unknown = rds::WavInput::unknownLength;
constexpr rds::WavRead ok = rds::WavRead::ok, refused = rds::WavRead::refused, more = rds::WavRead::needMore;

const WavCase wavCases[] = {
    {"16-bit PCM", riff(format(1, 1, 228000, 16) + data8), ok, 228000, false, 44, 8, ""},
    {"float", riff(format(3, 1, 192000, 32) + data8), ok, 192000, true, 44, 8, ""},
    {"EXTENSIBLE, PCM", riff(format(0, 1, 250000, 16, 1) + data8), ok, 250000, false, 68, 8, ""},
    {"EXTENSIBLE, float", riff(format(0, 1, 171000, 32, 3) + data8), ok, 171000, true, 68, 8, ""},
    {"a chunk of odd size before the format, one after",
     riff(chunk("LIST", {1, 2, 3}) + format(1, 1, 240000, 16) + chunk("fact", le(4, 4)) + data8), ok, 240000, false,
     68, 8, ""},
    {"a stream's header: up to the end", riff(format(1, 1, 228000, 16) + chunk("data", {}, 0xFFFFFFFFu - 36)), ok,
     228000, false, 44, unknown, ""},
    {"no data size: up to the end", riff(format(3, 1, 228000, 32) + chunk("data", {}, 0)), ok, 228000, true, 44,
     unknown, ""},
    {"EXTENSIBLE of ADPCM", riff(format(0, 1, 228000, 16, 2) + data8), refused, 0, false, 0, 0,
     "only mono 16-bit PCM or 32-bit float WAV files"},
    {"EXTENSIBLE of a GUID of someone's own", foreignGuid(riff(format(0, 1, 228000, 16, 1) + data8)), refused, 0,
     false, 0, 0, "a WAVE_FORMAT_EXTENSIBLE file of an unknown sub-format"},
    {"stereo", riff(format(1, 2, 228000, 16) + data8), refused, 0, false, 0, 0,
     "only mono 16-bit PCM or 32-bit float WAV files"},
    {"24-bit", riff(format(1, 1, 228000, 24) + data8), refused, 0, false, 0, 0,
     "only mono 16-bit PCM or 32-bit float WAV files"},
    {"data before the format", riff(data8 + format(1, 1, 228000, 16)), refused, 0, false, 0, 0,
     "WAV data before its format"},
    {"a format chunk too short", riff(chunk("fmt ", le(1, 2) + le(1, 2) + le(228000, 4)) + data8), refused, 0, false,
     0, 0, "a WAV format chunk too short"},
    {"not RIFF", std::vector<std::uint8_t>{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, refused, 0, false, 0,
     0, "not a WAV file"},
    {"the header cut short", cut(riff(format(1, 1, 228000, 16)), 30), more, 0, false, 0, 0, ""},
    {"no data chunk yet", riff(format(1, 1, 228000, 16)), more, 0, false, 0, 0, ""},
};

class WavInputTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavInputTest, ReadsTheHeader)
{
    const WavCase& c = GetParam();
    rds::WavInput w;
    std::string error;
    ASSERT_EQ(rds::readWavHeader(c.bytes.data(), c.bytes.size(), w, error), c.result);
    EXPECT_EQ(error, c.error);
    if (c.result != ok)
        return;
    EXPECT_EQ(w.rate, c.rate);
    EXPECT_EQ(w.floatSamples, c.floatSamples);
    EXPECT_EQ(w.dataAt, c.dataAt);
    EXPECT_EQ(w.dataBytes, c.dataBytes);
}

INSTANTIATE_TEST_SUITE_P(Files, WavInputTest, ::testing::ValuesIn(wavCases));

TEST(WavInputTest, SamplesComeBackAsTheyWentOut)
{
    const std::vector<float> x = {1.0f, -1.0f, 0.5f, -0.25f, 0.0f};
    for (const char* kind : {"wav16", "wavfloat"}) {
        rds::SampleFormat f;
        ASSERT_TRUE(rds::parseSampleKind(kind, f));
        std::vector<std::uint8_t> bytes;
        rds::encodeSamples(x, f, bytes);
        std::vector<float> back(x.size());
        rds::decodeSamples(bytes.data(), x.size(), f.floatSamples, back.data());
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(back[i], x[i], f.floatSamples ? 0 : 0.5 / 32767) << kind << " " << i;
    }
}

}  // namespace

// q47sim's outputs on the air, through the real files: the group text, the
// WAV file with its sizes, a FIFO nobody reads, outputs that fail, the
// pilot and the level in kHz of deviation, and the options that name them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tempfiles.h"
#include "coder/codermodel.h"
#include "coder/q47simair.h"
#include "coder/q47simoptions.h"
#include "coder/receiverdisplay.h"
#include "rds/groupbits.h"
#include "rds/groupclock.h"

namespace {

constexpr std::uint64_t secondNs = 1'000'000'000;

std::uint32_t le32(const std::string& s, std::size_t at)
{
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

// Runs a coder for a while with the outputs attached, 10 ms a tick.
void run(CoderModel& coder, AirOutputs& air, std::uint64_t from, std::uint64_t ns)
{
    for (std::uint64_t t = from; t <= from + ns; t += 10'000'000) {
        coder.tick(t);
        air.refresh(t);
    }
}

TEST(AirOutputsTest, GroupTextAndWavFileFollowTheGroupsOnTheAir)
{
    TempDir dir;
    Q47SimOptions o;
    o.groups = dir.file("groups.txt");
    o.mpx = dir.file("out.wav");
    o.mpxFormat.rate = 192000;
    CoderModel coder;
    AirOutputs air;
    ASSERT_EQ(air.open(o, "test"), "");
    air.attach(coder.onAir());
    run(coder, air, 0, secondNs);
    coder.state().testSignal = 9;  // Test01: no group on the air
    run(coder, air, secondNs + 10'000'000, secondNs / 2);
    air.finish();

    const std::uint64_t groups = coder.onAir().groupsSent();
    std::istringstream text(slurp(o.groups));
    std::string line;
    std::uint64_t lines = 0, dashes = 0;
    while (std::getline(text, line)) {
        ++lines;
        if (line == "---- ---- ---- ----")
            ++dashes;
        else
            EXPECT_EQ(line.substr(0, 5), "D3A1 ") << line;
    }
    EXPECT_EQ(lines, groups);
    EXPECT_GE(dashes, 5u);
    EXPECT_LT(dashes, lines / 2);

    // The WAV file got its true sizes when the stream ended: every bit is
    // 3072/19 samples at 192 kHz, rounded up to the next sample at the end.
    const std::string wav = slurp(o.mpx);
    const std::uint64_t samples = (groups * 104 * 3072 + 18) / 19;
    EXPECT_EQ(wav.size(), 44 + 2 * samples);
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
    EXPECT_EQ(le32(wav, 24), 192000u);
}

TEST(AirOutputsTest, AFifoWithoutAReaderNeverHoldsTheCoderUp)
{
    TempDir dir;
    const std::string fifo = dir.file("groups.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Q47SimOptions o;
    o.mpx = fifo;  // about 440 kB a second: the pipe fills at once
    CoderModel coder;
    AirOutputs air;
    ASSERT_EQ(air.open(o, "test"), "");
    air.attach(coder.onAir());
    run(coder, air, 0, 3 * secondNs);  // would block for good if a write waited
    air.finish();
    EXPECT_GT(coder.onAir().groupsSent(), 30u);
}

// The receiver view as a screen: the counts of a steady stream redraw it at
// most five times a second, a new PI goes on the screen with the group that
// confirms it.
TEST(AirOutputsTest, TheViewShowsAChangeAtOnceAndTheCountsFiveTimesASecond)
{
    TempDir dir;
    OutputFile out;
    ASSERT_EQ(out.open(dir.file("view")), "");
    ReceiverDisplay view(out, "test", true);
    const auto draws = [&] {
        out.flush();
        const std::string text = slurp(dir.file("view"));
        std::size_t n = 0;
        for (std::size_t at = text.find("\x1b[H"); at != std::string::npos; at = text.find("\x1b[H", at + 1))
            ++n;
        return n;
    };
    rds::Group g;
    g.blocks = {0xD3A1, 0x2000, 0x4142, 0x4344};  // 2A, the same segment over and over
    std::uint64_t t = 0;
    for (int i = 0; i < 23; ++i, t += rds::groupStartNs(1))
        view.group(g, t);
    EXPECT_GE(draws(), 2u);  // two seconds of groups
    EXPECT_LE(draws(), 11u);
    g.blocks[0] = 0xC201;
    view.group(g, t);  // one reception of the new PI: not shown yet
    EXPECT_EQ(view.receiver().view().pi, 0xD3A1);
    const std::size_t before = draws();
    view.group(g, t + 1'000'000);
    EXPECT_EQ(draws(), before + 1);
    EXPECT_EQ(view.receiver().view().pi, 0xC201);
    view.group(g, t + 2'000'000);
    EXPECT_EQ(draws(), before + 1);
}

// A test pattern on the air (zeros, as Test00 sends) loses the sync: the
// view says "no signal" and shows no field until the data comes back.
TEST(AirOutputsTest, ATestPatternOnTheAirShowsNoSignal)
{
    TempDir dir;
    OutputFile out;
    ASSERT_EQ(out.open(dir.file("log")), "");
    ReceiverDisplay view(out, "test", false);
    rds::Group g;
    g.blocks = {0xD3A1, 0x0408, 0xE0CD, 0x4845};  // 0A, segment 0
    const auto send = [&](int groups, bool pattern) {
        for (int i = 0; i < groups; ++i)
            for (std::uint8_t b : rds::groupToBits(g))
                view.bit(pattern ? 0 : b, 0);
    };
    send(4, false);
    EXPECT_EQ(view.receiver().view().pi, 0xD3A1);
    send(4, true);
    EXPECT_EQ(view.receiver().view(), rds::ReceiverView{});
    send(4, false);
    view.finish();
    out.close();
    const std::string log = slurp(dir.file("log"));
    const std::size_t lost = log.find("no signal\n");
    ASSERT_NE(lost, std::string::npos) << log;
    EXPECT_LT(log.find("PI D3A1\n"), lost);
    EXPECT_NE(log.find("PI D3A1\n", lost), std::string::npos) << log;
    EXPECT_NE(log.find("RDS   block errors"), std::string::npos) << log;
}

// The coder's notes: a line of their own in the log as they change, and
// below what the radio shows on the screen.
TEST(AirOutputsTest, TheViewShowsTheCodersNotes)
{
    TempDir dir;
    OutputFile log;
    ASSERT_EQ(log.open(dir.file("log")), "");
    ReceiverDisplay view(log, "test", false);
    view.setNote("clock not set, no clock time on the air");
    view.setNote("clock not set, no clock time on the air");
    view.setNote("");
    log.flush();
    EXPECT_EQ(slurp(dir.file("log")), "CODER clock not set, no clock time on the air\nCODER no notes\n");

    OutputFile screen;
    ASSERT_EQ(screen.open(dir.file("screen")), "");
    ReceiverDisplay shown(screen, "test", true);
    shown.setNote("TA on with TP off");
    shown.refresh(0);
    screen.flush();
    // Below the group counts and the block errors.
    const std::string text = slurp(dir.file("screen"));
    const std::size_t counts = text.find("incomplete 0\x1b[K\r\nRDS   ");
    EXPECT_NE(counts, std::string::npos) << text;
    EXPECT_NE(text.find("\x1b[K\r\nCoder TA on with TP off\x1b[K\r\n", counts), std::string::npos) << text;
}

TEST(AirOutputsTest, AnOutputThatCannotBeOpenedIsNamed)
{
    Q47SimOptions o;
    o.groups = "/nonexistent/dir/groups.txt";
    AirOutputs air;
    EXPECT_EQ(air.open(o, "test").rfind("--groups: open /nonexistent/dir/groups.txt: ", 0), 0u);
}

// A disk that is full: the output says so, drops and counts the rest, and
// the coder goes on.
TEST(AirOutputsTest, AnOutputThatFailsSaysSoAndCountsWhatItDrops)
{
    Q47SimOptions o;
    o.groups = "/dev/full";
    CoderModel coder;
    AirOutputs air;
    ASSERT_EQ(air.open(o, "test"), "");
    air.attach(coder.onAir());
    run(coder, air, 0, secondNs);
    EXPECT_EQ(air.failures(), 1);
    EXPECT_EQ(air.dropped(), coder.onAir().groupsSent() * 20);  // "D3A1 0408 ..." and a line end
    EXPECT_EQ(air.statsLines(), "groups-dropped " + std::to_string(air.dropped()) + "\ngroups-failed 1\n");
    air.finish();
}

std::vector<float> floatSamples(const std::string& wav)
{
    std::vector<float> x((wav.size() - 44) / 4);
    std::memcpy(x.data(), wav.data() + 44, x.size() * 4);
    return x;
}

// Under a file-size limit the WAV file ends where the limit cut it, and its
// header tells that many samples: whole ones (a part of one is cut off).
TEST(AirOutputsTest, UnderAFileSizeLimitTheWavHeaderStaysTrue)
{
    TempDir dir;
    const std::string path = dir.file("out.wav");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A limit of 100001 bytes: the data then ends in the middle of a sample.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100001, 100001};
        setrlimit(RLIMIT_FSIZE, &limit);
        Q47SimOptions o;
        o.mpx = path;
        CoderModel coder;
        AirOutputs air;
        if (!air.open(o, "").empty())
            _exit(2);
        air.attach(coder.onAir());
        run(coder, air, 0, secondNs);
        air.finish();
        _exit(air.failures() == 1 && air.dropped() > 100000 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string wav = slurp(path);
    EXPECT_EQ(wav.size(), 100000u);
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
}

// One second of the coder's signal as floats, with the options' level and pilot.
std::vector<float> oneSecond(const TempDir& dir, double pilotKHz, double deviationKHz)
{
    Q47SimOptions o;
    o.mpx = dir.file("mpx.wav");
    o.mpxFormat.floatSamples = true;
    o.mpxPilotKHz = pilotKHz;
    o.mpxDeviationKHz = deviationKHz;
    CoderModel coder;
    AirOutputs air;
    EXPECT_EQ(air.open(o, "test"), "");
    air.attach(coder.onAir());
    run(coder, air, 0, secondNs);
    air.finish();
    return floatSamples(slurp(o.mpx));
}

// Full scale is 75 kHz: the pilot at 6.75 kHz is 0.09 of it, cos(2 pi
// 19000 t) from the first sample (the reference the 57 kHz carrier is the
// third harmonic of), and the RDS at 2 kHz is the amplitude word's signal
// scaled to 2/75 of full scale at its peak.
TEST(AirOutputsTest, ThePilotAndTheLevelInKilohertz)
{
    TempDir dir;
    const std::vector<float> plain = oneSecond(dir, 0, 0);
    const std::vector<float> mpx = oneSecond(dir, 6.75, 2);
    ASSERT_EQ(plain.size(), mpx.size());
    ASSERT_GT(plain.size(), 200000u);
    // The coder's amplitude, 2000, reaches 2000/4096 of full scale at its peak.
    const double scale = (2.0 / 75) / (2000.0 / 4096);
    double i = 0, q = 0, worst = 0;
    for (std::size_t n = 0; n < mpx.size(); ++n) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(n * 19000 % 228000) / 228000;
        const double pilot = 0.09 * std::cos(angle);
        worst = std::max(worst, std::abs(mpx[n] - pilot - plain[n] * scale));
        i += mpx[n] * std::cos(angle);
        q += mpx[n] * std::sin(angle);
    }
    EXPECT_LT(worst, 1e-6);
    const double n = static_cast<double>(mpx.size());
    EXPECT_NEAR(2 * i / n, 0.09, 1e-4);  // the RDS leaves nothing at 19 kHz
    EXPECT_NEAR(2 * q / n, 0.0, 1e-4);
}

struct OptionCase {
    std::vector<const char*> args;
    std::string error;  // empty: accepted
};

void PrintTo(const OptionCase& c, std::ostream* os)
{
    for (const char* a : c.args)
        *os << a << ' ';
}

const OptionCase optionCases[] = {
    {{"--groups", "-", "--mpx", "out.wav", "--mpx-format", "rawfloat", "--mpx-rate", "192000"}, ""},
    {{"--receiver", "--mpx=-"}, "--mpx -: standard output is already taken"},
    {{"--groups", "-", "--receiver"}, "--receiver: standard output is already taken"},
    {{"--mpx-format", "mp3"}, "--mpx-format mp3: must be wav16, wavfloat, raw16 or rawfloat"},
    {{"--mpx-rate", "44100"}, "--mpx-rate 44100: must be 228000 or 192000"},
    {{"--groups", ""}, "--groups needs a path (or - for standard output)"},
    {{"--mpx-pilot=0"}, "--mpx-pilot=0: the pilot's deviation must be a number of kHz above 0, at most 75"},
    {{"--mpx-deviation", "2kHz"}, "--mpx-deviation 2kHz: the RDS deviation must be a number of kHz above 0, at most 75"},
    {{"--mpx-deviation", "-2"}, "--mpx-deviation -2: the RDS deviation must be a number of kHz above 0, at most 75"},
    {{"--mpx-pilot=70", "--mpx-deviation=7.5"}, "--mpx-pilot and --mpx-deviation: together beyond full scale's 75 kHz"},
};

class AirOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(AirOptionsTest, Parse)
{
    std::vector<const char*> argv{"q47sim"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    Q47SimOptions o;
    EXPECT_EQ(parseQ47SimOptions(static_cast<int>(argv.size()), argv.data(), o), GetParam().error);
    if (GetParam().error.empty()) {
        EXPECT_EQ(o.groups, "-");
        EXPECT_TRUE(o.stdoutTaken());
        EXPECT_TRUE(o.mpxFormat.raw && o.mpxFormat.floatSamples);
        EXPECT_EQ(o.mpxFormat.rate, 192000);
    }
}

INSTANTIATE_TEST_SUITE_P(Options, AirOptionsTest, ::testing::ValuesIn(optionCases));

TEST(AirOptionsTest, PilotAndDeviation)
{
    Q47SimOptions o;
    const char* plain[] = {"q47sim", "--mpx", "out.wav"};
    ASSERT_EQ(parseQ47SimOptions(3, plain, o), "");
    EXPECT_EQ(o.mpxPilotKHz, 0);
    EXPECT_EQ(o.mpxDeviationKHz, 0);
    const char* both[] = {"q47sim", "--mpx-pilot", "--mpx-deviation", "2.5"};
    ASSERT_EQ(parseQ47SimOptions(4, both, o), "");
    EXPECT_EQ(o.mpxPilotKHz, 6.75);
    EXPECT_EQ(o.mpxDeviationKHz, 2.5);
    const char* given[] = {"q47sim", "--mpx-pilot=7.5"};
    ASSERT_EQ(parseQ47SimOptions(2, given, o), "");
    EXPECT_EQ(o.mpxPilotKHz, 7.5);
}

}  // namespace

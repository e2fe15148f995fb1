// rdsrx as its users run it, on files: groups as text, among lines no
// group has, and recordings of the signal at the rates and in the formats
// SDR software writes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tempfiles.h"
#include "rds/sampleformat.h"
#include "tests/rds/channel.h"
#include "tests/rds/rdsfixture.h"

#ifndef RDSRX_PATH
#error "RDSRX_PATH names the rdsrx under test"
#endif

namespace {

void spill(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Outcome {
    int status = -1;
    std::string out, err;
    bool has(const std::string& line) const { return ("\n" + out).find("\n" + line + "\n") != std::string::npos; }
};

Outcome rdsrx(const TempDir& dir, const std::string& input)
{
    const std::string out = dir.file("out"), err = dir.file("err");
    const std::string cmd = std::string(RDSRX_PATH) + " --log '" + input + "' >'" + out + "' 2>'" + err + "'";
    Outcome r;
    const int w = std::system(cmd.c_str());
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

std::vector<rds::Group> someGroups(int n)
{
    rds::GroupEncoder e;
    return encode(e, fullState(), n);
}

TEST(RdsrxTest, ALineNoGroupHasIsSkippedWithoutBeingKept)
{
    TempDir dir;
    std::string text(4 << 20, 'x');  // 4 MB without a line end
    text += "\n";
    // As long as the longest line taken, with a group at its start: no group.
    text += "D3C1 0408 E0CD 4845" + std::string(300, ' ') + "\n";
    for (const rds::Group& g : someGroups(40))
        text += rds::formatGroup(g) + "\n";
    spill(dir.file("groups.txt"), std::vector<std::uint8_t>(text.begin(), text.end()));
    const Outcome r = rdsrx(dir, dir.file("groups.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.has("PI D3C1")) << r.out;
    EXPECT_TRUE(r.has("PS HELLO   ")) << r.out;
    EXPECT_TRUE(r.out.find("Groups 40 ") != std::string::npos) << r.out;
}

// A WAV header of WAVE_FORMAT_EXTENSIBLE, mono.
std::vector<std::uint8_t> extensibleHeader(int rate, bool floatSamples, std::uint32_t dataBytes)
{
    std::vector<std::uint8_t> h;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            h.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const int bytes = floatSamples ? 4 : 2;
    tag("RIFF");
    put(60 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(40, 4);
    put(0xFFFE, 2);
    put(1, 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * bytes), 4);
    put(static_cast<std::uint32_t>(bytes), 2);
    put(static_cast<std::uint32_t>(8 * bytes), 2);
    put(22, 2);
    put(static_cast<std::uint32_t>(8 * bytes), 2);
    put(4, 4);  // front centre
    put(floatSamples ? 3 : 1, 2);
    for (std::uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        h.push_back(b);
    tag("data");
    put(dataBytes, 4);
    return h;
}

struct RecordingCase {
    int rate;
    bool floatSamples;
    bool extensible;
    double ppm;
};

void PrintTo(const RecordingCase& c, std::ostream* os)
{
    *os << c.rate << " Hz " << (c.floatSamples ? "float" : "16-bit") << (c.extensible ? " EXTENSIBLE" : "") << " "
        << c.ppm << " ppm";
}

class RdsrxRecordingTest : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(RdsrxRecordingTest, ShowsWhatTheSignalCarries)
{
    const RecordingCase& c = GetParam();
    TempDir dir;
    ChannelSettings ch;
    ch.rate = c.rate;
    ch.clockPpm = c.ppm;
    ch.carrierOffsetHz = 10;
    const std::vector<float> signal = channelSignal(someGroups(40), ch);
    rds::SampleFormat f;
    f.rate = c.rate;
    f.floatSamples = c.floatSamples;
    std::vector<std::uint8_t> samples;
    rds::encodeSamples(signal, f, samples);
    std::vector<std::uint8_t> wav = c.extensible ? extensibleHeader(c.rate, c.floatSamples, static_cast<std::uint32_t>(samples.size()))
                                                 : rds::wavHeader(f, samples.size());
    wav.insert(wav.end(), samples.begin(), samples.end());
    // What follows the data chunk is no signal.
    const char trailer[] = "LIST\x04\0\0\0junk";
    wav.insert(wav.end(), trailer, trailer + sizeof trailer - 1);
    spill(dir.file("signal.wav"), wav);
    const Outcome r = rdsrx(dir, dir.file("signal.wav"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.has("PI D3C1")) << r.out;
    EXPECT_TRUE(r.has("PS HELLO   ")) << r.out;
    EXPECT_TRUE(r.has("RT NEWS AT NINE")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Recordings, RdsrxRecordingTest,
                         ::testing::Values(RecordingCase{228000, false, false, 0}, RecordingCase{192000, true, false, 0},
                                           RecordingCase{171000, false, true, 150}, RecordingCase{250000, true, true, -200},
                                           RecordingCase{240000, true, true, 100}, RecordingCase{128000, false, false, 50}));

TEST(RdsrxTest, ARecordingItCannotDecodeIsRefused)
{
    TempDir dir;
    rds::SampleFormat f;
    f.rate = 44100;
    spill(dir.file("cd.wav"), rds::wavHeader(f, 0));
    Outcome r = rdsrx(dir, dir.file("cd.wav"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("44100 Hz: the sample rate must be from 128000 to 2400000 Hz, in whole 100 Hz"),
              std::string::npos)
        << r.err;
    std::vector<std::uint8_t> stereo = extensibleHeader(228000, false, 0);
    stereo[22] = 2;  // channels
    spill(dir.file("stereo.wav"), stereo);
    r = rdsrx(dir, dir.file("stereo.wav"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("only mono 16-bit PCM or 32-bit float WAV files"), std::string::npos) << r.err;
}

}  // namespace

// rdssignal: the sweep's test signal (tests/rds/channel.h) as a WAV file, for
// rdsrx's speed in the figures and for trying a receiver by hand.
//
//   rdssignal PATH [--seconds N] [--rate HZ] [--float] [--ebn0 DB]
//             [--offset HZ] [--ppm N] [--seed N]
//
// Defaults: 60 s at 228000 Hz, 16-bit, no noise, no offset.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/sweepstation.h"
#include "tests/rds/channel.h"
#include "rds/sampleformat.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs("usage: rdssignal PATH [--seconds N] [--rate HZ] [--float] [--ebn0 DB] [--offset HZ] [--ppm N] "
                   "[--seed N]\n",
                   stderr);
        return 2;
    }
    const std::string path = argv[1];
    double seconds = 60;
    ChannelSettings c;
    rds::SampleFormat f;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--float") {
            f.floatSamples = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "rdssignal: %s needs a value\n", a.c_str());
            return 2;
        }
        const double v = std::atof(argv[++i]);
        if (a == "--seconds")
            seconds = v;
        else if (a == "--rate")
            c.rate = static_cast<int>(v);
        else if (a == "--ebn0")
            c.ebn0Db = v;
        else if (a == "--offset")
            c.carrierOffsetHz = v;
        else if (a == "--ppm")
            c.clockPpm = v;
        else if (a == "--seed")
            c.seed = static_cast<std::uint32_t>(v);
        else {
            std::fprintf(stderr, "rdssignal: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    f.rate = c.rate;
    const std::vector<float> signal = channelSignal(sweepGroups(static_cast<std::size_t>(seconds * 1187.5 / 104)), c);
    std::vector<std::uint8_t> bytes = rds::wavHeader(f, signal.size() * static_cast<std::size_t>(f.bytesPerSample()));
    rds::encodeSamples(signal, f, bytes);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::perror(("rdssignal: " + path).c_str());
        return 1;
    }
    std::printf("%s: %zu samples, %.1f s at %d Hz\n", path.c_str(), signal.size(),
                static_cast<double>(signal.size()) / c.rate, c.rate);
    return 0;
}

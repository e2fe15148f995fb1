// rdssweep: our receiver and GNU Radio's gr-rds side by side on the same
// signals, across noise (Eb/N0), carrier offset and sample clock error. For
// each condition it prints the percentage of the groups sent that each of
// them took whole and right, the whole groups each took that were never
// sent, and the fields our receiver showed that were never sent (which
// must be none). A benchmark: it prints, and asserts nothing.
//
//   rdssweep [--seconds N] [--seeds N] [--jobs N] [--quick] [--no-grrds]
//
// Each run is one signal (tests/rds/channel.h) of N seconds (default 30) at
// 228 kHz, float samples; --seeds runs each point that many times with other
// noise, phase and timing (default 1, the noisiest points 3); --quick takes
// fewer Eb/N0 points. gr-rds runs as the tests run it, a headless flowgraph
// under /usr/bin/python3 (bench/grrds_groups.py), on the signal written to
// a temporary WAV file; --no-grrds leaves it out.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/sweepstation.h"
#include "tests/rds/channel.h"
#include "rds/blocksync.h"
#include "rds/demodulator.h"
#include "rds/receiver.h"
#include "rds/receivertext.h"
#include "rds/sampleformat.h"

#ifndef BENCH_SOURCE_DIR
#define BENCH_SOURCE_DIR "bench"
#endif

namespace {

constexpr int rate = 228000;

struct Condition {
    const char* name;
    double offsetHz;
    double ppm;
};

const Condition conditions[] = {
    {"locked", 0, 0},
    {"+5 Hz", 5, 0},
    {"-5 Hz", -5, 0},
    {"+50 Hz", 50, 0},
    {"-50 Hz", -50, 0},
    {"+100 ppm", 0, 100},
    {"-100 ppm", 0, -100},
    {"+200 ppm", 0, 200},
    {"-200 ppm", 0, -200},
    {"+100 ppm +5 Hz", 5, 100},
    {"-100 ppm +5 Hz", 5, -100},
};

const double allLevels[] = {INFINITY, 12, 10, 9, 8, 7.5, 7, 6, 5, 4, 3};
const double quickLevels[] = {INFINITY, 10, 8, 7, 6, 4};

std::uint64_t key(const rds::Group& g)
{
    return std::uint64_t{g.blocks[0]} << 48 | std::uint64_t{g.blocks[1]} << 32 | std::uint64_t{g.blocks[2]} << 16 |
           g.blocks[3];
}

// The fields of a view as text, each by its name; nothing for one not shown.
using FieldText = std::function<std::optional<std::string>(const rds::ReceiverView&)>;

template <typename T>
std::optional<std::string> shown(const std::optional<T>& v, const std::function<std::string(const T&)>& text)
{
    return v ? std::optional<std::string>(text(*v)) : std::nullopt;
}

const std::vector<std::pair<std::string, FieldText>>& fields()
{
    static const std::vector<std::pair<std::string, FieldText>> f = {
        {"PI", [](const rds::ReceiverView& v) {
             return shown<std::uint16_t>(v.pi, [](const std::uint16_t& x) { return std::to_string(x); });
         }},
        {"PS", [](const rds::ReceiverView& v) { return v.ps; }},
        {"RT", [](const rds::ReceiverView& v) { return v.radioText; }},
        {"PTY", [](const rds::ReceiverView& v) {
             return shown<int>(v.pty, [](const int& x) { return std::to_string(x); });
         }},
        {"TP", [](const rds::ReceiverView& v) {
             return shown<bool>(v.tp, [](const bool& x) { return std::string(x ? "1" : "0"); });
         }},
        {"TA", [](const rds::ReceiverView& v) {
             return shown<bool>(v.ta, [](const bool& x) { return std::string(x ? "1" : "0"); });
         }},
        {"MS", [](const rds::ReceiverView& v) {
             return shown<bool>(v.music, [](const bool& x) { return std::string(x ? "1" : "0"); });
         }},
        {"DI", [](const rds::ReceiverView& v) {
             return shown<std::uint8_t>(v.di, [](const std::uint8_t& x) { return std::to_string(x); });
         }},
        {"AF", [](const rds::ReceiverView& v) {
             return shown<std::vector<rds::AfFrequency>>(v.af, [](const std::vector<rds::AfFrequency>& a) {
                 std::string t;
                 for (const rds::AfFrequency& f : a)
                     t += rds::afText(f) + ",";
                 return t;
             });
         }},
        {"CT", [](const rds::ReceiverView& v) {
             return shown<rds::ClockTime>(v.clock, [](const rds::ClockTime& c) {
                 char t[64];
                 std::snprintf(t, sizeof t, "%d-%d-%d %d:%d %d", c.year, c.month, c.day, c.hour, c.minute, c.offset);
                 return std::string(t);
             });
         }},
    };
    return f;
}

// Every value each field takes while the groups go by as sent.
std::map<std::string, std::set<std::string>> legitimate(const std::vector<rds::Group>& groups)
{
    std::map<std::string, std::set<std::string>> legit;
    rds::Receiver rx;
    for (const rds::Group& g : groups) {
        rx.take(g);
        for (const auto& [name, text] : fields())
            if (const std::optional<std::string> t = text(rx.view()))
                legit[name].insert(*t);
    }
    return legit;
}

struct Result {
    std::uint64_t sent = 0;
    std::uint64_t ours = 0, oursWrong = 0, wrongFields = 0;
    std::uint64_t grrds = 0, grrdsWrong = 0;
    bool grrdsRan = false;
    std::set<std::string> wrongNames;
};

struct Run {
    std::size_t condition;
    double level;
    std::uint32_t seed;
};

struct Sweep {
    std::vector<rds::Group> groups;
    std::set<std::uint64_t> sent;
    std::map<std::string, std::set<std::string>> legit;
    bool grrds = true;
    std::string tmp;
};

void ours(const Sweep& s, const std::vector<float>& signal, Result& r)
{
    rds::Demodulator demod(rate);
    rds::BlockSync sync;
    rds::Receiver rx;
    std::map<std::string, std::optional<std::string>> last;
    std::vector<std::uint8_t> bits;
    const auto take = [&](const rds::Group& g) {
        if (g.whole())
            ++(s.sent.contains(key(g)) ? r.ours : r.oursWrong);
        rx.take(g);
        for (const auto& [name, text] : fields()) {
            const std::optional<std::string> t = text(rx.view());
            if (t && t != last[name] && !s.legit.at(name).contains(*t)) {
                ++r.wrongFields;
                r.wrongNames.insert(name + " " + *t);
            }
            last[name] = t;
        }
    };
    // As the receiver view takes them (coder/receiverdisplay.h): a lost sync
    // is a lost signal.
    for (std::size_t at = 0; at < signal.size(); at += 4096) {
        bits.clear();
        demod.samples(signal.data() + at, std::min<std::size_t>(4096, signal.size() - at), bits);
        for (std::uint8_t b : bits) {
            const std::uint64_t lost = sync.syncsLost();
            if (const std::optional<rds::Group> g = sync.bit(b))
                take(*g);
            if (sync.syncsLost() != lost)
                rx.lost();
        }
    }
}

void grrds(const Sweep& s, const std::vector<float>& signal, std::size_t index, Result& r)
{
    const std::string path = s.tmp + "/run" + std::to_string(index) + ".wav";
    rds::SampleFormat f;
    f.rate = rate;
    f.floatSamples = true;
    std::vector<std::uint8_t> bytes = rds::wavHeader(f, signal.size() * 4);
    rds::encodeSamples(signal, f, bytes);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written)
        return;
    const std::string cmd = "/usr/bin/python3 " BENCH_SOURCE_DIR "/grrds_groups.py '" + path + "' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return;
    char line[128];
    while (std::fgets(line, sizeof line, p)) {
        unsigned w[4];
        char offsets[5] = {};
        if (std::sscanf(line, "%4x %4x %4x %4x %4s", &w[0], &w[1], &w[2], &w[3], offsets) != 5)
            continue;
        rds::Group g{{static_cast<std::uint16_t>(w[0]), static_cast<std::uint16_t>(w[1]),
                      static_cast<std::uint16_t>(w[2]), static_cast<std::uint16_t>(w[3])}};
        ++(s.sent.contains(key(g)) ? r.grrds : r.grrdsWrong);
    }
    r.grrdsRan = ::pclose(p) == 0;
    std::remove(path.c_str());
}

std::string levelText(double level)
{
    if (!std::isfinite(level))
        return "clean";
    char t[16];
    std::snprintf(t, sizeof t, "%.1f", level);
    return t;
}

std::string percent(std::uint64_t n, std::uint64_t of)
{
    char t[16];
    std::snprintf(t, sizeof t, "%.1f", of ? 100.0 * static_cast<double>(n) / static_cast<double>(of) : 0.0);
    return t;
}

// The Eb/N0 at which a receiver reaches the share, interpolated between the
// points measured (from the noisy end up); nothing if it never does.
std::string threshold(const std::vector<std::pair<double, double>>& points, double share)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].second < share)
            continue;
        if (i == 0)
            return "<" + levelText(points[0].first);
        const auto [l0, s0] = points[i - 1];
        const auto [l1, s1] = points[i];
        if (!std::isfinite(l1))
            return ">" + levelText(l0);
        char t[16];
        std::snprintf(t, sizeof t, "%.1f", l0 + (share - s0) / (s1 - s0) * (l1 - l0));
        return t;
    }
    return "never";
}

int usage()
{
    std::fputs("usage: rdssweep [--seconds N] [--seeds N] [--jobs N] [--quick] [--no-grrds]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 30;
    int seeds = 1, jobs = 4;
    bool quick = false, withGrrds = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--seconds" || a == "--seeds" || a == "--jobs") && i + 1 < argc) {
            const double v = std::atof(argv[++i]);
            if (v <= 0)
                return usage();
            if (a == "--seconds")
                seconds = v;
            else if (a == "--seeds")
                seeds = static_cast<int>(v);
            else
                jobs = static_cast<int>(v);
        } else if (a == "--quick") {
            quick = true;
        } else if (a == "--no-grrds") {
            withGrrds = false;
        } else {
            return usage();
        }
    }
    Sweep s;
    s.groups = sweepGroups(static_cast<std::size_t>(seconds * 1187.5 / 104));
    for (const rds::Group& g : s.groups)
        s.sent.insert(key(g));
    s.legit = legitimate(s.groups);
    s.grrds = withGrrds && std::system("/usr/bin/python3 -c 'import rds, gnuradio' 2>/dev/null") == 0;
    if (withGrrds && !s.grrds)
        std::fputs("rdssweep: gr-rds is missing (scripts/install-deps installs it); our receiver alone\n", stderr);
    char tmpl[] = "/tmp/rdssweep.XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("rdssweep: mkdtemp");
        return 1;
    }
    s.tmp = tmpl;

    std::vector<double> levels(quick ? std::begin(quickLevels) : std::begin(allLevels),
                               quick ? std::end(quickLevels) : std::end(allLevels));
    std::vector<Run> runs;
    for (std::size_t c = 0; c < std::size(conditions); ++c)
        for (double level : levels) {
            // The noisiest points, where a wrong field would come from, more than once.
            const int n = std::isfinite(level) && level <= 6 ? std::max(seeds, 3) : seeds;
            for (int k = 0; k < n; ++k)
                runs.push_back({c, level, static_cast<std::uint32_t>(1000 * c + 100 * k + 7)});
        }
    std::vector<Result> results(runs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < runs.size();) {
                const Condition& c = conditions[runs[i].condition];
                ChannelSettings ch;
                ch.rate = rate;
                ch.ebn0Db = runs[i].level;
                ch.carrierOffsetHz = c.offsetHz;
                ch.clockPpm = c.ppm;
                ch.seed = runs[i].seed;
                const std::vector<float> signal = channelSignal(s.groups, ch);
                Result& r = results[i];
                r.sent = s.groups.size();
                ours(s, signal, r);
                if (s.grrds)
                    grrds(s, signal, i, r);
            }
        });
    for (std::thread& t : pool)
        t.join();
    ::rmdir(s.tmp.c_str());

    // Each point's runs together.
    std::map<std::pair<std::size_t, double>, Result> points;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Result& p = points[{runs[i].condition, runs[i].level}];
        const Result& r = results[i];
        p.sent += r.sent;
        p.ours += r.ours;
        p.oursWrong += r.oursWrong;
        p.wrongFields += r.wrongFields;
        p.grrds += r.grrds;
        p.grrdsWrong += r.grrdsWrong;
        p.grrdsRan = p.grrdsRan || r.grrdsRan;
        p.wrongNames.insert(r.wrongNames.begin(), r.wrongNames.end());
    }

    std::printf("rdssweep: %zu runs of %.0f s (%zu groups each) at %d Hz, float samples\n\n", runs.size(), seconds,
                s.groups.size(), rate);
    std::printf("| %-16s | %6s | %5s | %8s | %8s | %12s | %13s | %12s |\n", "condition", "Eb/N0", "runs", "ours %",
                "gr-rds %", "ours: wrong", "gr-rds: wrong", "wrong fields");
    std::printf("| %-16s | %6s | %5s | %8s | %8s | %12s | %13s | %12s |\n", "", "dB", "", "groups", "groups", "groups",
                "groups", "shown (ours)");
    std::printf("|------------------|--------|-------|----------|----------|--------------|---------------|--------------|\n");
    std::uint64_t wrongFields = 0;
    std::set<std::string> wrongNames;
    for (std::size_t c = 0; c < std::size(conditions); ++c)
        for (double level : levels) {
            const Result& p = points[{c, level}];
            const std::size_t n = static_cast<std::size_t>(std::count_if(runs.begin(), runs.end(), [&](const Run& r) {
                return r.condition == c && r.level == level;
            }));
            std::printf("| %-16s | %6s | %5zu | %8s | %8s | %12llu | %13s | %12llu |\n", conditions[c].name,
                        levelText(level).c_str(), n, percent(p.ours, p.sent).c_str(),
                        p.grrdsRan ? percent(p.grrds, p.sent).c_str() : "n/a",
                        static_cast<unsigned long long>(p.oursWrong),
                        p.grrdsRan ? std::to_string(p.grrdsWrong).c_str() : "n/a",
                        static_cast<unsigned long long>(p.wrongFields));
            wrongFields += p.wrongFields;
            wrongNames.insert(p.wrongNames.begin(), p.wrongNames.end());
        }

    std::printf("\nEb/N0 (dB) for 50 %% and 90 %% of the groups:\n\n");
    std::printf("| %-16s | %10s | %10s | %10s | %10s |\n", "condition", "ours 50 %", "gr-rds 50 %", "ours 90 %",
                "gr-rds 90 %");
    std::printf("|------------------|------------|-------------|------------|-------------|\n");
    for (std::size_t c = 0; c < std::size(conditions); ++c) {
        std::vector<std::pair<double, double>> o, g;
        std::vector<double> sorted = levels;
        std::sort(sorted.begin(), sorted.end());
        for (double level : sorted) {
            const Result& p = points[{c, level}];
            o.emplace_back(level, static_cast<double>(p.ours) / static_cast<double>(p.sent));
            g.emplace_back(level, static_cast<double>(p.grrds) / static_cast<double>(p.sent));
        }
        const bool ran = points[{c, levels[0]}].grrdsRan;
        std::printf("| %-16s | %10s | %11s | %10s | %11s |\n", conditions[c].name, threshold(o, 0.5).c_str(),
                    ran ? threshold(g, 0.5).c_str() : "n/a", threshold(o, 0.9).c_str(),
                    ran ? threshold(g, 0.9).c_str() : "n/a");
    }
    std::printf("\nwrong fields shown by our receiver: %llu (must be 0)\n", static_cast<unsigned long long>(wrongFields));
    for (const std::string& w : wrongNames)
        std::printf("  %s\n", w.c_str());
    return 0;
}

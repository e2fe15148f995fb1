// rdsrx: what a radio shows, from an RDS group stream or a recorded signal.
//
//   rdsrx [--log] [PATH|-]
//
// PATH (or standard input) is either the text form of groups, one a line
// ("D3C1 0408 E0CD 4845", "----" for a block not received), as q47sim
// --groups and RDS analysis tools write it, from a file or a FIFO; or a
// WAV file of the coder's signal (q47sim --mpx, 192 or 228 kHz, 16-bit or
// float, mono), which our own demodulator decodes. The receiver view is a
// screen on a terminal and a line per change elsewhere (or with --log),
// closed by the group counts. Reads until the end of the input, then shows
// the last state and exits 0; exits 1 when the input cannot be read, 2 for
// a wrong argument.
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coder/outputfile.h"
#include "coder/receiverdisplay.h"
#include "rds/demodulator.h"
#include "rds/group.h"

namespace {

std::uint64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000 + static_cast<std::uint64_t>(ts.tv_nsec);
}

// Reads what is there, waiting for more; false at the end or on an error.
bool readSome(int fd, std::vector<std::uint8_t>& buf)
{
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buf.insert(buf.end(), chunk, chunk + n);
            return true;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        std::fprintf(stderr, "rdsrx: read: %s\n", std::strerror(errno));
        return false;
    }
}

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

struct WavInfo {
    int rate = 0;
    bool floatSamples = false;
    std::size_t dataAt = 0;
};

// The chunks of a WAV header up to its data; an empty error when more
// bytes are needed.
std::string parseWav(const std::vector<std::uint8_t>& b, WavInfo& w, bool& complete)
{
    complete = false;
    if (b.size() < 12)
        return {};
    if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return "not a WAV file";
    std::size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = le(b, at + 4, 4);
        if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!haveFormat)
                return "WAV data before its format";
            w.dataAt = at + 8;
            complete = true;
            return {};
        }
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (at + 8 + 16 > b.size())
                return {};
            const std::uint32_t format = le(b, at + 8, 2), channels = le(b, at + 10, 2), bits = le(b, at + 22, 2);
            w.rate = static_cast<int>(le(b, at + 12, 4));
            w.floatSamples = format == 3;
            if (channels != 1 || !((format == 1 && bits == 16) || (format == 3 && bits == 32)))
                return "only mono 16-bit PCM or 32-bit float WAV files";
            if (w.rate != 192000 && w.rate != 228000)
                return "the sample rate must be 192000 or 228000 Hz";
            haveFormat = true;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    bool log = false;
    std::string path = "-";
    int paths = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--log") {
            log = true;
        } else if (a == "--help") {
            std::puts("Usage: rdsrx [--log] [PATH|-]\n"
                      "Show what a radio receives from RDS groups as text (one group a line, four\n"
                      "hexadecimal words, ---- for a block not received; a file, a FIFO or standard\n"
                      "input) or from a WAV file of the coder's signal (192 or 228 kHz, mono).\n"
                      "A screen on a terminal; with --log or elsewhere, a line per change.");
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "rdsrx: unknown option \"%s\" (see --help)\n", a.c_str());
            return 2;
        } else {
            path = a;
            ++paths;
        }
    }
    if (paths > 1) {
        std::fputs("rdsrx: one input at most (see --help)\n", stderr);
        return 2;
    }
    int fd = STDIN_FILENO;
    if (path != "-") {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            std::fprintf(stderr, "rdsrx: open %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }

    OutputFile out;
    if (const std::string e = out.open("-"); !e.empty()) {
        std::fprintf(stderr, "rdsrx: %s\n", e.c_str());
        return 1;
    }
    ReceiverDisplay display(out, "rdsrx " + path, out.isTerminal() && !log);

    std::vector<std::uint8_t> buf;
    bool more = readSome(fd, buf);
    bool signal = buf.size() >= 4 && std::memcmp(buf.data(), "RIFF", 4) == 0;
    if (signal) {
        WavInfo w;
        bool complete = false;
        for (;;) {
            const std::string e = parseWav(buf, w, complete);
            if (!e.empty()) {
                std::fprintf(stderr, "rdsrx: %s: %s\n", path.c_str(), e.c_str());
                return 1;
            }
            if (complete || !more)
                break;
            more = readSome(fd, buf);
        }
        if (!complete) {
            std::fprintf(stderr, "rdsrx: %s: no WAV data\n", path.c_str());
            return 1;
        }
        rds::Demodulator demod(w.rate);
        std::size_t at = w.dataAt;
        const std::size_t bytes = w.floatSamples ? 4 : 2;
        std::vector<float> samples;
        std::vector<std::uint8_t> bits;
        for (;;) {
            samples.clear();
            for (; at + bytes <= buf.size(); at += bytes) {
                if (w.floatSamples) {
                    const std::uint32_t v = le(buf, at, 4);
                    float f;
                    std::memcpy(&f, &v, 4);
                    samples.push_back(f);
                } else {
                    samples.push_back(static_cast<float>(static_cast<std::int16_t>(le(buf, at, 2))) / 32767.0f);
                }
            }
            buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(at));
            at = 0;
            bits.clear();
            demod.samples(samples.data(), samples.size(), bits);
            const std::uint64_t now = monotonicNs();
            for (std::uint8_t b : bits)
                display.bit(b, now);
            display.refresh(now);
            out.flush();
            if (!more)
                break;
            more = readSome(fd, buf);
        }
    } else {
        std::size_t start = 0;
        for (;;) {
            for (std::size_t i = start; i < buf.size(); ++i) {
                if (buf[i] != '\n')
                    continue;
                const std::string line(buf.begin() + static_cast<std::ptrdiff_t>(start),
                                       buf.begin() + static_cast<std::ptrdiff_t>(i));
                if (const std::optional<rds::Group> g = rds::parseGroup(line))
                    display.group(*g, monotonicNs());
                start = i + 1;
            }
            buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(start));
            start = 0;
            display.refresh(monotonicNs());
            out.flush();
            if (!more)
                break;
            more = readSome(fd, buf);
        }
        if (!buf.empty())
            if (const std::optional<rds::Group> g = rds::parseGroup(std::string(buf.begin(), buf.end())))
                display.group(*g, monotonicNs());
    }
    display.finish();
    if (fd != STDIN_FILENO)
        ::close(fd);
    return 0;
}

// rdsrx: what a radio shows, from an RDS group stream or a recorded signal.
//
//   rdsrx [--log] [PATH|-]
//
// PATH (or standard input) is either the text form of groups, one a line
// ("D3C1 0408 E0CD 4845", "----" for a block not received), as q47sim
// --groups and RDS analysis tools write it, from a file or a FIFO; or a
// WAV file of the signal (q47sim --mpx, or a recording of a receiver's
// multiplex at 128 kHz or more, such as an SDR's at 171, 192, 228, 240 or
// 250 kHz; mono, 16-bit PCM or 32-bit float, plain or
// WAVE_FORMAT_EXTENSIBLE), which our own demodulator decodes. The receiver
// view is a screen on a terminal and a line per change elsewhere (or with
// --log), closed by the group counts. Reads until the end of the input,
// then shows the last state and exits 0; exits 1 when the input cannot be
// read, 2 for a wrong argument.
//
// Text is taken a line at a time as it comes, each byte looked at once; a
// line longer than any group's (maxLine) is no group and is skipped to its
// end without being kept, so that an input without line ends costs no
// memory.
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
#include "rds/sampleformat.h"

namespace {

constexpr std::size_t maxLine = 256;

std::uint64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000 + static_cast<std::uint64_t>(ts.tv_nsec);
}

// Appends what is there, waiting for more; false at the end or on an error.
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

// The signal: the WAV header, then the samples through the demodulator.
// Returns the exit status.
int signal(int fd, const std::string& path, std::vector<std::uint8_t>& buf, bool more, ReceiverDisplay& display,
           OutputFile& out)
{
    rds::WavInput wav;
    for (;;) {
        std::string error;
        const rds::WavRead r = rds::readWavHeader(buf.data(), buf.size(), wav, error);
        if (r == rds::WavRead::refused) {
            std::fprintf(stderr, "rdsrx: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        if (r == rds::WavRead::ok)
            break;
        if (!more) {
            std::fprintf(stderr, "rdsrx: %s: no WAV data\n", path.c_str());
            return 1;
        }
        more = readSome(fd, buf);
    }
    if (const std::string e = rds::Demodulator::rateProblem(wav.rate); !e.empty()) {
        std::fprintf(stderr, "rdsrx: %s: %d Hz: %s\n", path.c_str(), wav.rate, e.c_str());
        return 1;
    }
    rds::Demodulator demod(wav.rate);
    const std::size_t bytes = wav.floatSamples ? 4 : 2;
    std::uint64_t left = wav.dataBytes;  // of the data chunk, when its size is known
    buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(std::min(wav.dataAt, buf.size())));
    std::size_t skip = wav.dataAt > buf.size() ? wav.dataAt - buf.size() : 0;  // header bytes yet to come
    std::vector<float> samples;
    std::vector<std::uint8_t> bits;
    for (;;) {
        const std::size_t skipped = std::min(skip, buf.size());
        skip -= skipped;
        std::size_t usable = (buf.size() - skipped) / bytes;
        if (left != rds::WavInput::unknownLength)
            usable = static_cast<std::size_t>(std::min<std::uint64_t>(usable, left / bytes));
        if (samples.size() < usable)
            samples.resize(usable);
        rds::decodeSamples(buf.data() + skipped, usable, wav.floatSamples, samples.data());
        buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(skipped + usable * bytes));
        if (left != rds::WavInput::unknownLength)
            left -= usable * bytes;
        bits.clear();
        demod.samples(samples.data(), usable, bits);
        const std::uint64_t now = monotonicNs();
        for (std::uint8_t b : bits)
            display.bit(b, now);
        display.refresh(now);
        out.flush();
        if (!more || left < bytes)
            return 0;
        more = readSome(fd, buf);
    }
}

// The text form, a line at a time.
void text(int fd, std::vector<std::uint8_t>& buf, bool more, ReceiverDisplay& display, OutputFile& out)
{
    std::string line;
    bool overlong = false;  // in a line too long to be a group: skip to its end
    for (;;) {
        for (std::uint8_t c : buf) {
            if (c == '\n') {
                if (!overlong)
                    if (const std::optional<rds::Group> g = rds::parseGroup(line))
                        display.group(*g, monotonicNs());
                line.clear();
                overlong = false;
            } else if (!overlong) {
                if (line.size() == maxLine) {
                    overlong = true;
                    line.clear();
                } else {
                    line += static_cast<char>(c);
                }
            }
        }
        buf.clear();
        display.refresh(monotonicNs());
        out.flush();
        if (!more)
            break;
        more = readSome(fd, buf);
    }
    if (!overlong && !line.empty())
        if (const std::optional<rds::Group> g = rds::parseGroup(line))
            display.group(*g, monotonicNs());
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
                      "input) or from a WAV file of the signal (128 kHz to 2.4 MHz, mono, 16-bit\n"
                      "or float). A screen on a terminal; with --log or elsewhere, a line per change.\n"
                      "  --log      a line per change, also on a terminal\n"
                      "  --help     show this text\n"
                      "  --version  show the version\n"
                      "Exit status: 0 at the end of the input, 1 when it cannot be read, 2 for a\n"
                      "wrong option.");
            return 0;
        } else if (a == "--version") {
            std::puts("rdsrx (rdscoder) " RDSCODER_VERSION);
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

    // Enough of the start to tell a WAV file from text.
    std::vector<std::uint8_t> buf;
    bool more = true;
    while (more && buf.size() < 4)
        more = readSome(fd, buf);
    int status = 0;
    if (buf.size() >= 4 && std::memcmp(buf.data(), "RIFF", 4) == 0)
        status = signal(fd, path, buf, more, display, out);
    else
        text(fd, buf, more, display, out);
    if (status == 0)
        display.finish();
    if (fd != STDIN_FILENO)
        ::close(fd);
    return status;
}

#include "rds/sampleformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rds {

bool parseSampleKind(const std::string& name, SampleFormat& f)
{
    if (name == "wav16" || name == "wavfloat" || name == "raw16" || name == "rawfloat") {
        f.raw = name.starts_with("raw");
        f.floatSamples = name.ends_with("float");
        return true;
    }
    return false;
}

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void tag(std::vector<std::uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }

}  // namespace

std::vector<std::uint8_t> wavHeader(const SampleFormat& f, std::uint64_t dataBytes)
{
    const std::uint32_t data = dataBytes > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<std::uint32_t>(dataBytes);
    const std::uint32_t bytes = static_cast<std::uint32_t>(f.bytesPerSample());
    std::vector<std::uint8_t> h;
    h.reserve(44);  // the header's size: one allocation
    tag(h, "RIFF");
    put32(h, 36 + data);
    tag(h, "WAVE");
    tag(h, "fmt ");
    put32(h, 16);
    put16(h, f.floatSamples ? 3 : 1);  // IEEE float or PCM
    put16(h, 1);                       // mono
    put32(h, static_cast<std::uint32_t>(f.rate));
    put32(h, static_cast<std::uint32_t>(f.rate) * bytes);
    put16(h, bytes);
    put16(h, bytes * 8);
    tag(h, "data");
    put32(h, data);
    return h;
}

void encodeSamples(const std::vector<float>& samples, const SampleFormat& f, std::vector<std::uint8_t>& out)
{
    const std::size_t first = out.size();
    out.resize(first + samples.size() * static_cast<std::size_t>(f.bytesPerSample()));
    std::uint8_t* o = out.data() + first;
    if (f.floatSamples) {
        for (float s : samples) {
            std::uint32_t bits;
            std::memcpy(&bits, &s, 4);
            o[0] = static_cast<std::uint8_t>(bits);
            o[1] = static_cast<std::uint8_t>(bits >> 8);
            o[2] = static_cast<std::uint8_t>(bits >> 16);
            o[3] = static_cast<std::uint8_t>(bits >> 24);
            o += 4;
        }
        return;
    }
    for (float s : samples) {
        // Clipped to full scale (a NaN to its bottom), rounded half away
        // from zero as lround does: v +- 1/2 is exact in double.
        const double v = std::max(-1.0f, std::min(s, 1.0f)) * 32767.0f;
        const auto word = static_cast<std::uint16_t>(static_cast<std::int32_t>(v + std::copysign(0.5, v)));
        o[0] = static_cast<std::uint8_t>(word);
        o[1] = static_cast<std::uint8_t>(word >> 8);
        o += 2;
    }
}

namespace {

std::uint32_t le(const std::uint8_t* b, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

// WAVE_FORMAT_EXTENSIBLE's sub-format GUIDs for PCM and IEEE float: the
// format code, then 00000000-0010-8000-00AA00389B71.
constexpr std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr std::uint32_t formatPcm = 1, formatFloat = 3, formatExtensible = 0xFFFE;

}  // namespace

WavRead readWavHeader(const std::uint8_t* b, std::size_t n, WavInput& w, std::string& error)
{
    if (n < 12)
        return WavRead::needMore;
    if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return WavRead::refused;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= n;) {
        const std::uint32_t size = le(b + at + 4, 4);
        if (std::memcmp(b + at, "data", 4) == 0) {
            if (!haveFormat) {
                error = "WAV data before its format";
                return WavRead::refused;
            }
            w.dataAt = at + 8;
            w.dataBytes = size == 0 || size >= 0xFFFFFFFFu - 36 ? WavInput::unknownLength : size;
            return WavRead::ok;
        }
        if (std::memcmp(b + at, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "a WAV format chunk too short";
                return WavRead::refused;
            }
            if (at + 8 + std::min<std::uint32_t>(size, 40) > n)
                return WavRead::needMore;
            const std::uint8_t* f = b + at + 8;
            std::uint32_t format = le(f, 2);
            const std::uint32_t channels = le(f + 2, 2), bits = le(f + 14, 2);
            if (format == formatExtensible) {
                // cbSize 22: valid bits, channel mask, then the sub-format.
                if (size < 40 || le(f + 16, 2) < 22 || std::memcmp(f + 26, guidTail, sizeof guidTail) != 0) {
                    error = "a WAVE_FORMAT_EXTENSIBLE file of an unknown sub-format";
                    return WavRead::refused;
                }
                format = le(f + 24, 2);
            }
            w.rate = static_cast<int>(std::min<std::uint32_t>(le(f + 4, 4), 0x7FFFFFFF));
            w.floatSamples = format == formatFloat;
            if (channels != 1 || !((format == formatPcm && bits == 16) || (format == formatFloat && bits == 32))) {
                error = "only mono 16-bit PCM or 32-bit float WAV files";
                return WavRead::refused;
            }
            haveFormat = true;
        }
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return WavRead::needMore;
}

void decodeSamples(const std::uint8_t* bytes, std::size_t count, bool floatSamples, float* o)
{
    if (floatSamples) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t v = le(bytes + 4 * i, 4);
            std::memcpy(o + i, &v, 4);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        o[i] = static_cast<float>(static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8)) * (1 / 32767.0f);
}

}  // namespace rds

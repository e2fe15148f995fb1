#include "rds/sampleformat.h"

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
        // from zero as lround does: |v| + 1/2 is exact in double.
        const float v = (s > 1.0f ? 1.0f : s >= -1.0f ? s : -1.0f) * 32767.0f;
        const auto magnitude = static_cast<std::int32_t>(std::abs(static_cast<double>(v)) + 0.5);
        const auto word = static_cast<std::uint16_t>(v < 0 ? -magnitude : magnitude);
        o[0] = static_cast<std::uint8_t>(word);
        o[1] = static_cast<std::uint8_t>(word >> 8);
        o += 2;
    }
}

}  // namespace rds

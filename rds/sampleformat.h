// The coder's output signal as bytes: a WAV file (16-bit PCM or 32-bit
// float, mono) or the bare samples (raw, little-endian), for a file, a pipe
// or a sound card.
//
// A WAV stream does not know its length when it starts: its header then
// gives the largest sizes, which players read as "until the end", and a
// writer that can seek writes the true sizes when it ends (wavHeader with
// the final byte count).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rds {

struct SampleFormat {
    int rate = 228000;
    bool floatSamples = false;  // 32-bit float, else 16-bit signed
    bool raw = false;           // no WAV header

    int bytesPerSample() const { return floatSamples ? 4 : 2; }
};

// Parses "wav16", "wavfloat", "raw16" or "rawfloat" into the format's kind.
bool parseSampleKind(const std::string& name, SampleFormat& format);

// The 44-byte header of a WAV file with dataBytes of samples; dataBytes
// above what the header can hold gives the "unknown length" sizes.
std::vector<std::uint8_t> wavHeader(const SampleFormat& format, std::uint64_t dataBytes);

// Appends the samples in the format's encoding; 16-bit samples are rounded
// and clipped to full scale.
void encodeSamples(const std::vector<float>& samples, const SampleFormat& format, std::vector<std::uint8_t>& out);

}  // namespace rds

// The coder's output signal as bytes: a WAV file (16-bit PCM or 32-bit
// float, mono) or the bare samples (raw, little-endian), for a file, a pipe
// or a sound card; and a recorded signal's WAV file read back.
//
// A WAV stream does not know its length when it starts: its header then
// gives the largest sizes, which players read as "until the end", and a
// writer that can seek writes the true sizes when it ends (wavHeader with
// the final byte count).
#pragma once
#include <cstddef>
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

// What a WAV file's header says of its samples.
struct WavInput {
    int rate = 0;
    bool floatSamples = false;
    std::size_t dataAt = 0;       // where the samples begin
    std::uint64_t dataBytes = 0;  // how many bytes of them; unknownLength: up to the end
    static constexpr std::uint64_t unknownLength = ~0ull;
};

enum class WavRead : std::uint8_t { needMore, ok, refused };

// Reads the header from the file's first n bytes: RIFF/WAVE, its "fmt "
// chunk (PCM, IEEE float, or WAVE_FORMAT_EXTENSIBLE of either; mono, 16-bit
// PCM or 32-bit float), any chunks between, up to the start of "data". A
// data size of 0 or of the largest values (a stream's) means up to the end.
// needMore: the header goes on beyond n bytes; refused: error says why.
WavRead readWavHeader(const std::uint8_t* bytes, std::size_t n, WavInput& wav, std::string& error);

// count samples of the WAV's encoding from bytes into out, in full-scale
// units (16-bit samples over 32767, as encodeSamples scales them).
void decodeSamples(const std::uint8_t* bytes, std::size_t count, bool floatSamples, float* out);

}  // namespace rds

// FuzzInput: the fuzzer's bytes read front to back as a script. Reading past
// the end gives zeros and marks the input spent, so a target never needs to
// check lengths before it reads and every input, however short, is a whole
// script.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool spent() const { return pos_ >= size_; }
    std::size_t left() const { return spent() ? 0 : size_ - pos_; }

    std::uint8_t byte()
    {
        if (pos_ >= size_) {
            pos_ = size_;
            return 0;
        }
        return data_[pos_++];
    }
    std::uint16_t word()
    {
        const std::uint16_t hi = byte();
        return static_cast<std::uint16_t>(hi << 8 | byte());
    }
    // Up to n bytes, fewer when the input ends first.
    std::vector<std::uint8_t> bytes(std::size_t n)
    {
        const std::size_t k = n < left() ? n : left();
        std::vector<std::uint8_t> out(data_ + pos_, data_ + pos_ + k);
        pos_ += k;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A broken promise of the code under test: print what was expected and stop
// the run, so that the fuzzer keeps the input as a finding.
[[noreturn]] void fuzzFailure(const char* what);

#define FUZZ_CHECK(condition)                                   \
    do {                                                        \
        if (!(condition))                                       \
            fuzzFailure(#condition " at " __FILE__ ":" FUZZ_LINE_TEXT(__LINE__)); \
    } while (0)
#define FUZZ_LINE_TEXT(n) FUZZ_LINE_TEXT2(n)
#define FUZZ_LINE_TEXT2(n) #n

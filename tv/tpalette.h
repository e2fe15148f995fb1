// TPalette: a byte string mapping a view's colour indices to its owner's (1-based).
// An empty palette passes indices through unchanged.
#pragma once
#include <string>
#include "tv/ttypes.h"

class TPalette {
public:
    TPalette() = default;
    TPalette(const char* d, int len) : data_(d, static_cast<std::size_t>(len)) {}
    int size() const { return static_cast<int>(data_.size()); }
    // Entry i, 1-based as in Turbo Vision.
    uchar operator[](int i) const { return static_cast<uchar>(data_[static_cast<std::size_t>(i - 1)]); }

private:
    std::string data_;
};

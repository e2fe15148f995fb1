// TCommandSet: the set of enabled commands 0..255 (commands above 255 are always on).
#pragma once
#include <bitset>
#include "tv/ttypes.h"

class TCommandSet {
public:
    TCommandSet() = default;
    bool has(int cmd) const { return cmd < 0 || cmd > 255 || bits_.test(static_cast<std::size_t>(cmd)); }
    void enableCmd(int cmd);
    void disableCmd(int cmd);
    void enableCmd(const TCommandSet& s) { bits_ |= s.bits_; }
    void disableCmd(const TCommandSet& s) { bits_ &= ~s.bits_; }
    bool isEmpty() const { return bits_.none(); }
    TCommandSet& operator+=(int cmd) { enableCmd(cmd); return *this; }
    TCommandSet& operator-=(int cmd) { disableCmd(cmd); return *this; }
    friend bool operator==(const TCommandSet&, const TCommandSet&) = default;
    static TCommandSet all();

private:
    std::bitset<256> bits_;
};

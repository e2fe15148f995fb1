// The AF list of group 0A, method A, from a coder's list of AF codes.
//
// The operator's list holds codes as typed: VHF frequencies (1..204), an
// LF/MF marker (250) before an LF/MF frequency, and possibly codes that only
// structure or annotate the list: count codes (224..249), fillers (205), and
// this system's own fine offsets (253..255, which the AF code cannot carry).
// The coder keeps the frequencies in their order and builds the list the
// standard's way: the count code 224+N first, then the VHF frequencies, a
// filler where one is needed to close a pair, then each LF/MF frequency as
// the pair (250, code). Codes with no meaning (0, 206..223, 251, 252) and a
// marker with no frequency behind it are dropped; beyond 25 frequencies the
// rest is cut, as the count code cannot say more. An empty list is the pair
// (224, 205): "no alternative frequencies".
//
// The result always has an even length, one pair for each 0A group's block 3.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rds {

inline constexpr std::uint8_t afLastVhf = 204;   // 107.9 MHz
inline constexpr std::uint8_t afFiller = 205;
inline constexpr std::uint8_t afCountBase = 224;
inline constexpr std::uint8_t afLfMf = 250;
inline constexpr int afMaxFrequencies = 25;

std::vector<std::uint8_t> afMethodA(const std::vector<std::uint8_t>& codes);

// How many frequencies the coder's list holds, as afMethodA reads them
// before the cut: more than afMaxFrequencies means some stay off the air.
std::size_t afFrequencies(const std::vector<std::uint8_t>& codes);

}  // namespace rds

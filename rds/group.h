// One RDS group: four 16-bit blocks, and which of them arrived intact.
//
// The encoder's groups are always whole. A receiver's may miss blocks: a
// block whose checkword showed an error is marked invalid, and its word
// must not be used for anything a listener sees.
//
// The text form is the one RDS analysis tools read and write: one group a
// line, four blocks in upper-case hexadecimal, "----" for a block that was
// not received, e.g. "D3C1 0408 E0CD 4845".
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rds {

struct Group {
    std::array<std::uint16_t, 4> blocks{};
    std::array<bool, 4> valid{true, true, true, true};

    // Block 2's group type code 0..15 and version (B: block 3 is PI again).
    int type() const { return blocks[1] >> 12; }
    bool versionB() const { return (blocks[1] & 0x0800) != 0; }
    // 0..31: type times two, plus one for version B (0A = 0, 0B = 1, 2A = 4).
    int typeIndex() const { return blocks[1] >> 11; }
    static constexpr int type0A = 0, type0B = 1, type2A = 4, type4A = 8;
    bool whole() const { return valid[0] && valid[1] && valid[2] && valid[3]; }
    bool operator==(const Group&) const = default;
};

// "0A", "2A", "15B".
std::string groupTypeName(int typeIndex);

// The text form, without a line end.
std::string formatGroup(const Group& g);

// Reads one line of the text form (surrounding blanks and a CR are
// allowed). Returns nothing for a line that is not a group.
std::optional<Group> parseGroup(std::string_view line);

}  // namespace rds

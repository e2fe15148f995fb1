#include "rds/afmethoda.h"

namespace rds {

namespace {

// The list's VHF and LF/MF frequencies in their order, at most limit of them.
void frequencies(const std::vector<std::uint8_t>& codes, std::size_t limit, std::vector<std::uint8_t>& vhf,
                 std::vector<std::uint8_t>& lfmf)
{
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (vhf.size() + lfmf.size() == limit)
            break;
        const std::uint8_t c = codes[i];
        if (c == afLfMf) {
            if (i + 1 < codes.size() && codes[i + 1] >= 1 && codes[i + 1] <= afLastVhf)
                lfmf.push_back(codes[++i]);
        } else if (c >= 1 && c <= afLastVhf) {
            vhf.push_back(c);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> afMethodA(const std::vector<std::uint8_t>& codes)
{
    std::vector<std::uint8_t> vhf, lfmf;
    frequencies(codes, afMaxFrequencies, vhf, lfmf);
    std::vector<std::uint8_t> list;
    list.reserve(2 + vhf.size() + 2 * lfmf.size());
    list.push_back(static_cast<std::uint8_t>(afCountBase + vhf.size() + lfmf.size()));
    list.insert(list.end(), vhf.begin(), vhf.end());
    if (list.size() % 2 != 0)
        list.push_back(afFiller);
    for (std::uint8_t f : lfmf) {
        list.push_back(afLfMf);
        list.push_back(f);
    }
    return list;
}

std::size_t afFrequencies(const std::vector<std::uint8_t>& codes)
{
    std::vector<std::uint8_t> vhf, lfmf;
    frequencies(codes, codes.size(), vhf, lfmf);
    return vhf.size() + lfmf.size();
}

}  // namespace rds

#include "rds/afmethoda.h"

namespace rds {

std::vector<std::uint8_t> afMethodA(const std::vector<std::uint8_t>& codes)
{
    std::vector<std::uint8_t> vhf, lfmf;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (vhf.size() + lfmf.size() == afMaxFrequencies)
            break;
        const std::uint8_t c = codes[i];
        if (c == afLfMf) {
            if (i + 1 < codes.size() && codes[i + 1] >= 1 && codes[i + 1] <= 204)
                lfmf.push_back(codes[++i]);
        } else if (c >= 1 && c <= 204) {
            vhf.push_back(c);
        }
    }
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

}  // namespace rds

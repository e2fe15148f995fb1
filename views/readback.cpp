#include "views/readback.h"

#include "link/commnotice.h"

namespace {

ReadbackState& state()
{
    static ReadbackState s;
    return s;
}

}  // namespace

const ReadbackState& readbackState()
{
    return state();
}

bool noteCommHealth(const CommNotice& notice)
{
    ReadbackState& s = state();
    const bool silent = notice.code == coderSilent;
    if (silent == s.silent)
        return false;
    s.silent = silent;
    if (silent)
        ++s.outages;
    return true;
}

#include "coder/simattach.h"

#include "coder/simline.h"
#include "pc/platform.h"

namespace {

SimLine* lines[2] = {nullptr, nullptr};

}  // namespace

void attachSimulatedCoders(CoderVariant variant)
{
    for (int com = 1; com <= 2; ++com) {
        if (lines[com - 1] != nullptr || !pc::simulatedPort(com))
            continue;
        lines[com - 1] = new SimLine(variant);  // never freed, see the header
        pc::attachLine(com, lines[com - 1]);
    }
}

SimLine* simulatedCoder(int com)
{
    return com == 1 || com == 2 ? lines[com - 1] : nullptr;
}

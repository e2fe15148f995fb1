// HintStatusLine: the status line with rdsctl's one-line hints.
#pragma once
#include "tv/tstatusline.h"

class HintStatusLine : public TStatusLine {
public:
    HintStatusLine(const TRect& bounds, TStatusDef& defs) : TStatusLine(bounds, defs) {}
    ~HintStatusLine() override = default;
    const char* hint(ushort aHelpCtx) override;
};

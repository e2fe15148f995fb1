// HintStatusLine: the status line that shows a one-line hint for the help
// context in focus. Each program hands it its own table; a help context
// that the table does not name shows no hint.
#pragma once
#include <span>

#include "tv/tstatusline.h"

struct StatusHint {
    ushort helpCtx;
    const char* text;
};

class HintStatusLine : public TStatusLine {
public:
    // The table is not copied: it must outlive the line (a static array).
    HintStatusLine(const TRect& bounds, TStatusDef& defs, std::span<const StatusHint> hints)
        : TStatusLine(bounds, defs), hints_(hints)
    {
    }
    ~HintStatusLine() override = default;
    const char* hint(ushort aHelpCtx) override;

private:
    std::span<const StatusHint> hints_;
};

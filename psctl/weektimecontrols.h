// WeekTimeControls: the editor's controls for one point of the week, a
// caption over an hour and a minute input and the seven weekday buttons.
//
//     ─────────────────────────────────────────
//      Transmit from
//                     hour [  8 ]     minute [ 0  ]
//      ( ) Sun (•) Mon ( ) Tue ...
//
// The inputs have no range limit: get() carries 25 hours on Monday into
// Tuesday 01:00 (weekSeconds). Seconds are dropped.
//
// The views belong to the dialog they are built into; the pointers are not owned.
#pragma once
#include <cstdint>

class TGroup;
class TRadioButtons;
class UnsignedInputLine;

struct WeekTimeControls {
    TRadioButtons* days = nullptr;
    UnsignedInputLine* hour = nullptr;
    UnsignedInputLine* minute = nullptr;

    // Inserts the controls into dialog at (x, y), with a divider across the
    // dialog's inner width (width: the dialog's width) on the row above.
    void build(TGroup& dialog, short x, short y, const char* caption, short width);
    void set(std::int32_t weekTime);
    std::int32_t get() const;
};

// HeldControl: the rule that keeps the operator's change in a control until
// the coder has it.
//
// A control that the operator edits also shows the coder's reports of the
// same item. From the moment the operator changes it until the coder has
// acknowledged the frame that carries the change, a report is older than
// the operator's choice: it shows in the read-out alone and leaves the
// control as the operator left it. The coder repeats its reports (every
// item after a lost cycle, some in every cycle), so without this a report
// can undo a change before it was ever queued, or while it waits in the
// queue for the line to come back, and the next Send sends the coder's old
// value.
//
// A HeldControl remembers what its control showed when it was last in step
// with the coder: the value a report put there, or the value the window
// queued. The control is held while it differs from that (the operator
// changed it) or while the request that carries it is queued (it stays
// queued until the coder acknowledged its frame).
#pragma once
#include <utility>

#include "link/txrequest.h"

template <class T>
class HeldControl {
public:
    HeldControl() = default;
    explicit HeldControl(T shown) : shown_(std::move(shown)) {}

    // The control shows `now` and is in step with the coder: a report was
    // just shown in it, or its value was just queued.
    void inStep(T now) { shown_ = std::move(now); }
    // Whether a report must leave the control alone.
    bool holds(const T& now, const TxRequest& carrier) const { return carrier.queued != 0 || !(now == shown_); }
    const T& shown() const { return shown_; }

private:
    T shown_{};
};

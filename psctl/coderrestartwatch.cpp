/*
 * Sorts one broadcast at a time into restart or no restart, keeping only the last reported reboot
 * count between calls.
 */
#include "psctl/coderrestartwatch.h"

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "link/replyitems.h"
#include "tv/tevent.h"

bool CoderRestartWatch::sawRestart(const TEvent& event)
{
    if (event.what != evBroadcast)
        return false;
    if (event.message.command == cmCommError)
        return true;
    if (event.message.command != cmCommExtReply)
        return false;
    const auto* notice = static_cast<const CommNotice*>(event.message.infoPtr);
    if (notice == nullptr || notice->code != subcode::coderStatus || notice->data == nullptr)
        return false;
    const std::uint32_t reboots = static_cast<const CoderStatusReply*>(notice->data)->value;
    // Compared before the new count is stored: reports 5, 5, 6 give false, false, true, and a
    // lower count also differs.
    const bool changed = reboots_.has_value() && *reboots_ != reboots;
    reboots_ = reboots;
    return changed;
}

/*
 * Compares the coder's state with what the air can carry and words the differences. airNotesOf
 * gathers plain values without changing the state; text() later turns them into one line, needing
 * nothing else.
 */
#include "coder/airnotes.h"

#include <algorithm>

#include "rds/afmethoda.h"
#include "rds/groupencoder.h"
#include "rds/rdscharset.h"

namespace {

// Zero gets no sign, and to_string brings the minus itself.
std::string signedText(int v) { return (v > 0 ? "+" : "") + std::to_string(v); }

}  // namespace

AirNotes airNotesOf(const CoderState& s, CoderVariant variant)
{
    AirNotes n;
    n.clockSet = s.clockSet;
    n.localOffset = s.localTime;
    // An offset of 40 becomes 31, and the difference is what makes ltdClamped() true.
    n.localOffsetSent = std::clamp<int>(s.localTime, -31, 31);
    n.afFrequencies = rds::afFrequencies(s.afCodes);
    // The sizes are unsigned, so the comparison must come before the subtraction or a short list
    // would wrap to a huge cut.
    n.afCut = n.afFrequencies > static_cast<std::size_t>(rds::afMaxFrequencies)
                  ? n.afFrequencies - static_cast<std::size_t>(rds::afMaxFrequencies)
                  : 0;
    n.taWithoutTp = s.ta && !s.tp;
    // Each field is a copy, and the counts add up: a character lacking in two fields counts twice.
    for (PsName field : s.psSequence(variant))
        n.charsLacking += rds::cp437ToRdsText(field.data(), field.size());
    // Trailing blanks do not go out, and blanks are always in the table.
    std::string text = rds::radioTextOnAir(s.abFlag ? s.textB : s.textA);
    n.charsLacking += rds::cp437ToRdsText(text);
    return n;
}

std::string AirNotes::text() const
{
    std::string t;
    // The separator goes in front of every note but the first.
    const auto add = [&t](const std::string& note) { t += (t.empty() ? "" : "; ") + note; };
    if (!clockSet)
        add("clock not set, no clock time on the air");
    if (ltdClamped())
        add("local time difference " + signedText(localOffset) + " half hours sent as " +
            signedText(localOffsetSent) + ", clock time's UTC wrong");
    if (afCut > 0)
        add(std::to_string(afFrequencies) + " AFs, " + std::to_string(afCut) + " cut");
    if (taWithoutTp)
        add("TA on with TP off");
    if (charsLacking > 0)
        add(std::to_string(charsLacking) + (charsLacking == 1 ? " character" : " characters") +
            " not in the RDS table sent as spaces");
    return t;
}

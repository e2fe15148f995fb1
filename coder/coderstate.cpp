#include "coder/coderstate.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

namespace chr = std::chrono;

chr::year_month_day toDate(const CoderClock& c)
{
    return chr::year_month_day{chr::year{1900 + c.year}, chr::month{c.month + 1u}, chr::day{c.day}};
}

}  // namespace

bool CoderClock::valid() const
{
    return month <= 11 && hours <= 23 && minutes <= 59 && seconds <= 59 && toDate(*this).ok();
}

void CoderClock::advance(std::uint32_t by)
{
    const chr::sys_seconds t = chr::sys_days{toDate(*this)} + chr::hours{hours} +
                               chr::minutes{minutes} + chr::seconds{seconds} + chr::seconds{by};
    const chr::sys_days d = chr::floor<chr::days>(t);
    const chr::year_month_day date{d};
    const chr::hh_mm_ss<chr::seconds> time{t - d};
    // The year travels in 8 bits: it wraps after 2155, as the coder's does.
    year = static_cast<std::uint8_t>(int(date.year()) - 1900);
    month = static_cast<std::uint8_t>(unsigned(date.month()) - 1);
    day = static_cast<std::uint8_t>(unsigned(date.day()));
    hours = static_cast<std::uint8_t>(time.hours().count());
    minutes = static_cast<std::uint8_t>(time.minutes().count());
    seconds = static_cast<std::uint8_t>(time.seconds().count());
    weekday = static_cast<std::uint8_t>(chr::weekday{d}.c_encoding());
}

PsName makePsName(const char* text)
{
    PsName name;
    name.fill(' ');
    const std::size_t n = std::min<std::size_t>(std::strlen(text), name.size());
    std::memcpy(name.data(), text, n);
    return name;
}

CoderState::CoderState()
{
    const char intro[] = "Q47 RDS coder - simulated";
    std::memcpy(textA.data(), intro, sizeof intro - 1);
    psNames = {makePsName("Q47 SIM"), makePsName("RDS")};
    currentPs = psNames.front();
}

std::vector<PsName> CoderState::psSequence(CoderVariant variant) const
{
    std::vector<PsName> fields;
    if (variant == CoderVariant::q47vrt2) {
        // Texts are NUL-terminated; a last text without its NUL still counts.
        std::size_t start = 0;
        for (std::size_t i = 0; i <= scheduleTexts.size(); ++i) {
            if (i < scheduleTexts.size() && scheduleTexts[i] != 0)
                continue;
            for (std::size_t p = start; p < i; p += 8) {
                PsName field;
                field.fill(' ');
                for (std::size_t k = 0; k < 8 && p + k < i; ++k)
                    field[k] = scheduleTexts[p + k];
                fields.push_back(field);
            }
            start = i + 1;
        }
        if (!fields.empty())
            return fields;
    }
    return psNames;
}

std::uint16_t CoderState::scheduleTextCount() const
{
    std::uint16_t count = 0;
    bool inText = false;
    for (std::uint8_t b : scheduleTexts) {
        if (b != 0 && !inText)
            ++count;
        inText = b != 0;
    }
    return count;
}

bool CoderState::restartPs(CoderVariant variant)
{
    const std::vector<PsName> fields = psSequence(variant);
    psIndex = 0;
    const PsName next = fields.empty() ? makePsName("") : fields.front();
    const bool changed = next != currentPs;
    currentPs = next;
    return changed;
}

bool CoderState::nextPs(CoderVariant variant)
{
    const std::vector<PsName> fields = psSequence(variant);
    if (fields.empty())
        return false;
    psIndex = (psIndex + 1) % fields.size();
    const bool changed = fields[psIndex] != currentPs;
    currentPs = fields[psIndex];
    return changed;
}

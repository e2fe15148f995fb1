#include "psctl/schedulesite.h"

#include <utility>

#include "psctl/atomicfile.h"

ScheduleSite::ScheduleSite(std::string schedulePath) : path_(std::move(schedulePath)), file_(path_) {}

std::string ScheduleSite::open()
{
    lock_ = std::make_unique<ScheduleLock>(path_);
    switch (lock_->state()) {
    case ScheduleLock::State::inUse:
    case ScheduleLock::State::refused:
        return lock_->message();
    case ScheduleLock::State::held:
    case ScheduleLock::State::unavailable:
        break;
    }
    if (const std::string why = file_.checkSavable(); !why.empty())
        return "the schedule could never be saved here: " + why;
    // Without the lock another psctl may be saving right now.
    if (lock_->state() == ScheduleLock::State::held)
        leftoversRemoved_ = removeLeftoverTemporaries(path_);
    file_.load();
    return {};
}

std::string ScheduleSite::warning() const
{
    // One line for the terminal: the box's paragraphs joined.
    std::string line;
    for (char c : file_.loadNotice()) {
        if (c != '\n')
            line += c;
        else if (line.empty() || line.back() != ' ')
            line += ' ';
    }
    return line;
}

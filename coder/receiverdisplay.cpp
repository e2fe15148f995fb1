#include "coder/receiverdisplay.h"

#include "rds/receivertext.h"

namespace {

constexpr std::uint64_t redrawNs = 200'000'000;

}  // namespace

ReceiverDisplay::ReceiverDisplay(OutputFile& out, std::string title, bool screen)
    : out_(out), title_(std::move(title)), screen_(screen)
{
}

void ReceiverDisplay::setNote(const std::string& note)
{
    if (note == note_)
        return;
    note_ = note;
    noteShown_ = false;
    if (!screen_) {
        out_.write("CODER " + (note_.empty() ? std::string("no notes") : note_) + "\n");
        noteShown_ = true;
    }
}

void ReceiverDisplay::bit(std::uint8_t b, std::uint64_t now)
{
    const std::uint64_t lost = sync_.syncsLost();
    if (const std::optional<rds::Group> g = sync_.bit(b))
        group(*g, now);
    if (sync_.syncsLost() != lost) {
        receiver_.lost();
        changed(now);
    }
}

void ReceiverDisplay::group(const rds::Group& g, std::uint64_t now)
{
    receiver_.take(g);
    changed(now);
}

void ReceiverDisplay::changed(std::uint64_t now)
{
    if (!screen_) {
        for (const std::string& line : rds::receiverChanges(shown_, receiver_.view()))
            out_.write(line + "\n");
        shown_ = receiver_.view();
        return;
    }
    refresh(now);
}

void ReceiverDisplay::refresh(std::uint64_t now)
{
    if (!screen_)
        return;
    // What a radio shows goes on the screen at once (at most a change a
    // group): a new name must not wait for the next redraw. The group
    // counts, which move every group, alone redraw at most five times a
    // second.
    const bool fields = !(shown_ == receiver_.view()) || !noteShown_;
    const bool counts = groupsShown_ != receiver_.counts().groups;
    if (!fields && (!counts || (drawn_ && now - drawnAt_ < redrawNs)))
        return;
    drawnAt_ = now;
    draw();
}

void ReceiverDisplay::draw()
{
    std::string text = std::string(drawn_ ? "" : "\x1b[2J") + "\x1b[H" + title_ + "\x1b[K\r\n\x1b[K\r\n";
    for (const std::string& line : rds::receiverLines(receiver_.view(), receiver_.counts()))
        text += line + "\x1b[K\r\n";
    if (!note_.empty())
        text += "Coder " + note_ + "\x1b[K\r\n";
    text += "\x1b[J";
    out_.write(text);
    shown_ = receiver_.view();
    groupsShown_ = receiver_.counts().groups;
    drawn_ = true;
    noteShown_ = true;
}

void ReceiverDisplay::finish()
{
    if (screen_) {
        draw();
        return;
    }
    // The group counts and the block error rate.
    const std::vector<std::string> lines = rds::receiverLines(receiver_.view(), receiver_.counts());
    out_.write(lines[lines.size() - 2] + "\n" + lines.back() + "\n");
}

// ReplyBuilder: writes the coder's reply items, each closed by its check
// block, continuing the running check of the exchange.
//
// The running check starts as the check over the PC's frame (its length word
// and payload) and takes every item byte in line order; each check block is
// the running check at that point and never enters it. The builder appends
// to a byte vector that the caller owns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "coder/coderstate.h"
#include "link/framecheck.h"

class ReplyBuilder {
public:
    ReplyBuilder(const framecheck::Block& check, std::vector<std::uint8_t>& out)
        : check_(check), out_(out)
    {
    }

    void byte(std::uint8_t b);
    void word(std::uint16_t w);  // high byte first
    void longWord(std::uint32_t v);  // most significant byte first
    template <typename Range>
    void bytes(const Range& r)
    {
        for (auto b : r)
            byte(static_cast<std::uint8_t>(b));
    }
    // Close the item: append the check block.
    void endItem();

    // The reply item (or items) of one report, each with its check block.
    // Reports that the variant does not have, and the PS list while no names
    // are stored, add nothing.
    void report(Report r, const CoderState& state, CoderVariant variant);
    // Every report of `reports` in reply order, then the end item (0, 0).
    void sequence(const ReportSet& reports, const CoderState& state, CoderVariant variant);

    const framecheck::Block& check() const { return check_; }

private:
    // The bodies of the reports that take more than a word or two; report
    // closes each with its check block.
    void countedBytes(std::uint16_t code, const std::vector<std::uint8_t>& v, std::size_t most);
    void radiotextItem(std::string text, bool isB);
    void psNamesItem(const CoderState& s);
    void statusItem(const CoderState& s);
    void registerItems(const CoderState& s);

    framecheck::Block check_;
    std::vector<std::uint8_t>& out_;
};

// The reports that a coder of this variant can send at all.
ReportSet allReports(CoderVariant variant);

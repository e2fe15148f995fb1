// The PC's side of the line, built by hand for the coder model's tests: frames
// as the PC writes them, and a reader of the coder's reply sequence that
// walks the items by the reply table and verifies every check block, the way
// the communication task does. Independent of link/'s own code on purpose,
// apart from the shared check arithmetic.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "coder/codermodel.h"
#include "link/framecheck.h"

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint64_t msNs = 1'000'000;

// The check over a frame's length word and payload: the frame check block,
// and the start of the reply's running check.
inline framecheck::Block frameCheck(const Bytes& payload)
{
    framecheck::Block s{};
    const auto n = static_cast<std::uint16_t>(payload.size());
    framecheck::enter(s, static_cast<std::uint8_t>(n >> 8));
    framecheck::enter(s, static_cast<std::uint8_t>(n));
    for (std::uint8_t b : payload)
        framecheck::enter(s, b);
    return s;
}

inline Bytes commandFrame(const Bytes& payload)
{
    const auto n = static_cast<std::uint16_t>(payload.size());
    const auto notN = static_cast<std::uint16_t>(~n);
    Bytes f;
    f.reserve(4 + 5 + payload.size() + 5);  // one allocation; also keeps GCC 12's bounds warning quiet
    f = {static_cast<std::uint8_t>(notN >> 8), static_cast<std::uint8_t>(notN),
         static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    framecheck::Block header{};
    framecheck::enter(header, f[2]);
    framecheck::enter(header, f[3]);
    f.insert(f.end(), header.begin(), header.end());
    f.insert(f.end(), payload.begin(), payload.end());
    const framecheck::Block check = frameCheck(payload);
    f.insert(f.end(), check.begin(), check.end());
    return f;
}

inline Bytes pollPayload(std::uint16_t linkState)
{
    return {0, 0, static_cast<std::uint8_t>(linkState >> 8), static_cast<std::uint8_t>(linkState)};
}

inline Bytes withText(Bytes payload, const std::string& text)
{
    payload.insert(payload.end(), text.begin(), text.end());
    return payload;
}

// One reply item as the PC decodes it.
struct ReplyItem {
    std::uint16_t code;  // item code
    std::uint16_t sub;   // sub-code for item 0, else 0
    Bytes data;          // the payload after the code (and sub-code) words
};

struct ReplyReading {
    std::vector<ReplyItem> items;  // verified items, the end item excluded
    bool ended = false;            // the end item came and verified
    std::string error;             // what stopped the reading; empty when it ended cleanly

    const ReplyItem* find(std::uint16_t code, std::uint16_t sub = 0) const
    {
        for (const ReplyItem& i : items)
            if (i.code == code && i.sub == sub)
                return &i;
        return nullptr;
    }
    // Items 0/11 occur in two forms; this finds the one whose count is (or is not) 0.
    const ReplyItem* psList() const;
    const ReplyItem* psGroups() const;
};

// Read a reply sequence that follows the poll with `pollPayload`.
ReplyReading readReplies(const Bytes& pollPayload, const Bytes& reply);

// Feeds a model whole frames, a byte time apart, and collects its answer.
struct Line {
    CoderModel& coder;
    std::uint64_t now = 1000 * msNs;

    std::vector<OutByte> exchange(const Bytes& payload);
    Bytes values(const std::vector<OutByte>& out) const;
    Bytes send(const Bytes& payload) { return values(exchange(payload)); }
    ReplyReading poll(std::uint16_t linkState)
    {
        return readReplies(pollPayload(linkState), send(pollPayload(linkState)));
    }
    void wait(std::uint64_t ns)
    {
        now += ns;
        coder.tick(now);
    }
};

// The coder's side of the line, as far as the link tests need it: frames
// taken apart, replies built with check blocks continued from the PC's frame,
// and a scripted far end that answers each frame in turn.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/coroutine.h"
#include "link/framecheck.h"
#include "tests/link/testline.h"

namespace coderside {

using testline::Bytes;

// The running check after the PC's complete frame (length word and payload).
framecheck::Block frameCheck(const Bytes& frame);
// A complete command frame as the PC writes it, for comparisons.
Bytes commandFrame(const Bytes& payload);

// Builds what the coder sends after a frame: items, each closed by block().
class Reply {
public:
    explicit Reply(const framecheck::Block& start) : check(start) {}
    Reply& byte(std::uint8_t b);
    Reply& word(std::uint16_t w);
    Reply& bytes(const Bytes& b);
    Reply& text(const std::string& s, std::size_t length);  // padded with spaces
    Reply& block();                                        // the check block, outside the check
    Reply& endItem() { return word(0).word(0).block(); }
    framecheck::Block check;
    Bytes out;
};

// What the far end does with one frame: the bytes to send back, built from
// the frame and the check after it.
using Response = std::function<Bytes(const Bytes& frame, const framecheck::Block& check)>;

Bytes ack(const Bytes&, const framecheck::Block& check);      // the frame's check block
Bytes silence(const Bytes&, const framecheck::Block&);        // nothing at all
Bytes endOnly(const Bytes&, const framecheck::Block& check);  // reply sequence: end item only
// A reply sequence: items built by fill, then the end item.
Response replies(std::function<void(Reply&)> fill);

bool isPoll(const Bytes& frame);  // item 0 with a link state, 4 payload bytes

// The far end: takes the PC's bytes apart into frames and answers each one,
// once the PC listens, with the next scripted response; with no script left,
// polls get endOnly and commands get ack, or silence while `silent` is set.
class ScriptedCoder {
public:
    ScriptedCoder();
    // One look at the line. When nothing moved on it, the clock moves on one
    // tick so that waits reach their time-outs.
    void step();
    std::vector<Response> script;
    bool silent = false;
    std::vector<Bytes> frames;  // every complete frame the PC sent, in order

private:
    Bytes pending_;
};

// Resume task (and let coder look at the line) until done() or limit passes.
bool runUntil(Coroutine& task, ScriptedCoder& coder, const std::function<bool()>& done, int limit = 100000);

}  // namespace coderside

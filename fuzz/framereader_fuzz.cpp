// Fuzz target: the coder model's receiver, the frame parser at the far end
// of the line (FrameReader inside CoderModel), and behind it everything an
// intact frame reaches: the command applier, the state, the reply builder
// and the faults.
//
// The input is a run of tokens, each a head byte and what it says:
//   head bits 0-1   0: raw bytes (a count byte, then the bytes);
//                   1: a whole command frame around a payload (a length word
//                      taken modulo 2200, then the payload), so that the
//                      applier sees payloads of every shape;
//                   2: a poll frame (a byte: its link state);
//                   3: the PC raises RTS (it takes the line)
//   head bit 2      the token's last byte comes with a parity error
//   head bits 3-4   before the token: one character time, nothing, a pause
//                   longer than a frame may have, or two seconds
//   head bit 5      the answer so far has gone out to the PC
// A set-up byte comes first: bit 0 the Q47VRT2 variant, bit 1 nine fault
// rates follow (a byte each, up to one exchange in two).
//
// What must hold: an answer never holds more than a reply can, and after
// whatever came before, a pause and a clean poll get a reply sequence that
// an independent reader walks to its end item with every check block right:
// no input leaves the coder deaf or in a state it cannot report.
#include <cstdint>
#include <vector>

#include "coder/codermodel.h"
#include "fuzz/fuzzinput.h"
#include "tests/coder/pcside.h"

namespace {

constexpr std::uint64_t secondNs = 1'000'000'000;

struct Feeder {
    CoderModel& coder;
    std::uint64_t now = secondNs;

    void bytes(const Bytes& b, bool spoilLast)
    {
        for (std::size_t i = 0; i < b.size(); ++i) {
            now += CoderModel::charTimeNs;
            const bool last = i + 1 == b.size();
            coder.receive(b[i], now, last && spoilLast ? lineParityError : 0);
        }
    }
    void drainOutput()
    {
        while (coder.hasOutput())
            coder.popOutput();
    }
};

// Everything an answer can hold: a full report with the longest lists, and
// garbage of at most 64 bytes.
constexpr std::size_t answerBound = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t setup = input.byte();
    CoderModel coder(setup & 1 ? CoderVariant::q47vrt2 : CoderVariant::q47, 7);
    if (setup & 2)
        for (std::size_t f = 0; f < faultCount; ++f)
            coder.faults().setRate(static_cast<Fault>(f), input.byte() / 510.0);
    Feeder feed{coder};

    while (!input.spent()) {
        const std::uint8_t head = input.byte();
        switch ((head >> 3) & 3) {
        case 0: feed.now += CoderModel::charTimeNs; break;
        case 1: break;
        case 2: feed.now += FrameReader::frameGapNs + 1'000'000; break;
        case 3: feed.now += 2 * secondNs; break;
        }
        coder.tick(feed.now);
        if (head & 0x20)
            feed.drainOutput();
        const bool spoil = (head & 4) != 0;
        switch (head & 3) {
        case 0:
            feed.bytes(input.bytes(input.byte()), spoil);
            break;
        case 1:
            feed.bytes(commandFrame(input.bytes(input.word() % 2200)), spoil);
            break;
        case 2:
            feed.bytes(commandFrame(pollPayload(input.byte())), spoil);
            break;
        case 3:
            coder.pcTurnedToTransmit(feed.now);
            break;
        }
        FUZZ_CHECK(coder.output().size() <= answerBound);
        for (const OutByte& b : coder.output())
            FUZZ_CHECK(b.lineStatus == 0 || (setup & 2));
    }

    // A healthy exchange after a pause: the full report, readable to its end.
    coder.faults().clear();
    feed.now += 2 * secondNs;
    coder.tick(feed.now);
    coder.pcTurnedToTransmit(feed.now);
    feed.drainOutput();
    feed.bytes(commandFrame(pollPayload(2)), false);
    Bytes reply;
    for (const OutByte& b : coder.output()) {
        FUZZ_CHECK(b.lineStatus == 0);
        reply.push_back(b.value);
    }
    const ReplyReading reading = readReplies(pollPayload(2), reply);
    if (!reading.ended || !reading.error.empty())
        fuzzFailure(("the coder's full report does not read: " + reading.error).c_str());
    return 0;
}

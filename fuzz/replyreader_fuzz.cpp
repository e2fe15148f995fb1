// Fuzz target: the communication task's reply reader, fed by a fuzzed coder
// over pc's scripted line on the test clock (replyscript.h says how the input
// reads). The real SerialPort, FrameChannel and CommTask run; only the far
// end is the fuzzer's.
//
// What must hold, whatever the coder sends:
// - every broadcast is well formed: a link state of 1 or 2, an error text of
//   the link's own, a reply item of the table with a payload that can be read
//   to its end (the sanitizers watch the reads), texts and names terminated,
//   counts within their records, psctl's items only in psctl's vocabulary;
// - once the coder behaves again, the link is back at once: the first cycle
//   the healthy coder answers completes, each later one sends the next
//   queued request, so the poll after the last of them (and at the latest
//   the second healthy poll) carries link state 1 with the queue empty;
// - a request leaves the queue only after the coder's acknowledgement was
//   right.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "fuzz/fuzzinput.h"
#include "fuzz/replyscript.h"
#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/framecheck.h"
#include "link/itemcodes.h"
#include "link/replyitems.h"
#include "link/serialport.h"
#include "link/txrequest.h"
#include "pc/machine.h"
#include "pc/platform.h"
#include "pc/scriptedline.h"
#include "pc/testclock.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool psctlProfile = false;
volatile std::uint8_t sink;

void touch(const void* data, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i)
        sink = p[i];
}

bool knownError(const char* text)
{
    static const char* const texts[] = {"No response", "RC upload char error", "Illegal RC", "Format error"};
    for (const char* t : texts)
        if (std::strcmp(text, t) == 0)
            return true;
    return false;
}

template <std::size_t Entry>
void checkNames(const PsNameListReply<Entry>* list)
{
    const std::size_t n = list->count < psNameListEntries ? list->count : psNameListEntries;
    for (std::size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(list->names[i][8] == '\0');
        touch(list->names[i], 9);
    }
}

void checkReply(std::uint16_t code, const void* data)
{
    const bool psctlOnly = code == item::scheduleInfo || code == item::psTexts || item::registerRange.contains(code);
    FUZZ_CHECK(!psctlOnly || psctlProfile);
    switch (code) {
    case item::afList: {
        const auto* list = static_cast<const AfListReply*>(data);
        FUZZ_CHECK(list->count <= AfListReply::capacity);
        touch(list->bytes, list->count);
        return;
    }
    case item::psOnAir:
        FUZZ_CHECK(static_cast<const char*>(data)[8] == '\0');
        return;
    case item::textA32:
    case item::textB32:
        FUZZ_CHECK(static_cast<const char*>(data)[32] == '\0');
        return;
    case item::textA64:
    case item::textB64:
        FUZZ_CHECK(static_cast<const char*>(data)[64] == '\0');
        return;
    case item::scheduleInfo:
        touch(data, sizeof(WordPairReply));
        return;
    case item::psTexts: {
        const auto* texts = static_cast<const PsTextsReply*>(data);
        FUZZ_CHECK(texts->length <= PsTextsReply::capacity);
        touch(texts->bytes, texts->length);
        return;
    }
    default:
        break;
    }
    if ((code >= item::pi && code <= item::spareWord) || item::registerRange.contains(code)) {
        FUZZ_CHECK(data != nullptr);
        touch(data, 2);
        return;
    }
    // Everything else of the table is a flag item without payload.
    FUZZ_CHECK(data == nullptr);
    FUZZ_CHECK(code >= 16 && code <= 287);
}

void checkExtReply(std::uint16_t subCode, const void* data)
{
    FUZZ_CHECK(data != nullptr);
    switch (subCode) {
    case subcode::coderStatus:
        touch(data, sizeof(CoderStatusReply));
        return;
    case subcode::amplitude:
    case subcode::phase:
        touch(data, 2);
        return;
    case subcode::psNames:
        if (static_cast<const GroupsPerPsReply*>(data)->zero == 0)
            touch(data, sizeof(GroupsPerPsReply));
        else if (psctlProfile)
            checkNames(static_cast<const PsctlPsNameList*>(data));
        else
            checkNames(static_cast<const RdsPsNameList*>(data));
        return;
    default:
        FUZZ_CHECK(!"an extended item outside the table was broadcast");
    }
}

struct Run;
Run* run = nullptr;

// The far end: takes the PC's frames off the line and answers each with the
// script's next answer, or, once the script is spent, as a healthy coder.
struct Run {
    explicit Run(FuzzInput& in) : input(in) {}

    FuzzInput& input;
    pc::ScriptedLine line;
    Bytes pending;           // PC bytes of the frame under way
    bool answered = true;    // the frame before this one has had its answer
    int pollsAfterSpent = 0; // polls answered by the healthy coder
    int pollsNeeded = -1;    // the healthy poll that must find the link back
    const CommTask* task = nullptr;
    std::uint16_t lastLinkState = 0;
    std::size_t states = 0;  // cmCommState broadcasts
    bool silent = false;     // the coder's silence as cmCommHealth last told it
    std::size_t polls = 0;   // poll frames the PC sent

    void broadcast(std::uint16_t command, void* info)
    {
        switch (command) {
        case cmCommState: {
            const auto* n = static_cast<const CommNotice*>(info);
            FUZZ_CHECK(n->code == 1 || n->code == 2);
            FUZZ_CHECK(n->data == nullptr);
            ++states;
            return;
        }
        case cmCommError:
            FUZZ_CHECK(knownError(static_cast<const char*>(info)));
            return;
        case cmCommHealth: {
            // Told once each way, by turns, starting with the silence.
            const auto* n = static_cast<const CommNotice*>(info);
            FUZZ_CHECK(n->code == (silent ? coderAnswers : coderSilent));
            FUZZ_CHECK(n->data == nullptr);
            silent = !silent;
            return;
        }
        case cmCommReply: {
            const auto* n = static_cast<const CommNotice*>(info);
            checkReply(n->code, n->data);
            return;
        }
        case cmCommExtReply: {
            const auto* n = static_cast<const CommNotice*>(info);
            checkExtReply(n->code, n->data);
            return;
        }
        default:
            FUZZ_CHECK(!"a broadcast the link never sends");
        }
    }

    // The scripted answer to a frame whose running check is `check`.
    void scriptedAnswer(framecheck::Block check)
    {
        std::int32_t delay = 0;
        for (;;) {
            const std::uint8_t head = input.byte();
            const Bytes bytes = input.bytes(input.byte());
            Bytes out = bytes;
            for (std::uint8_t b : bytes)
                framecheck::enter(check, b);
            if (head & replyscript::headSeal)
                out.insert(out.end(), check.begin(), check.end());
            delay += replyscript::delayTicks[(head >> replyscript::headDelayShift) & 3];
            const std::int32_t due = pc::currentTick() + delay;
            std::uint8_t errors = 0;
            switch (head & replyscript::headErrorMask) {
            case replyscript::headParity: errors = pc::lsrParity; break;
            case replyscript::headFraming: errors = pc::lsrFraming; break;
            case replyscript::headOverrun: errors = pc::lsrOverrun; break;
            default: break;
            }
            for (std::size_t i = 0; i < out.size(); ++i)
                line.arrive(due, out[i], i + 1 == bytes.size() ? errors : 0);
            if (!(head & replyscript::headMore) || input.spent())
                return;
        }
    }

    void healthyAnswer(bool poll, framecheck::Block check)
    {
        Bytes out;
        if (poll) {
            const std::uint8_t end[4] = {0, 0, 0, 0};
            for (std::uint8_t b : end) {
                out.push_back(b);
                framecheck::enter(check, b);
            }
        }
        out.insert(out.end(), check.begin(), check.end());
        line.arrive(pc::currentTick(), out);
    }

    // One look at the line; the clock moves on a tick when nothing happened.
    void step()
    {
        Bytes sent = line.sentBytes();
        line.clearSent();
        if (!sent.empty() && answered) {
            // The PC has the line again: a half-duplex coder stops talking.
            line.clearArrivals();
            answered = false;
        }
        pending.insert(pending.end(), sent.begin(), sent.end());
        bool moved = !sent.empty();
        const bool listening = pc::machine().uart(1).mcr() == 0x09;
        if (!answered && pending.size() >= 4 && listening) {
            const std::size_t length = static_cast<std::size_t>(pending[2] << 8 | pending[3]);
            if (pending.size() == 14 + length) {
                framecheck::Block check{};
                framecheck::enter(check, pending[2]);
                framecheck::enter(check, pending[3]);
                for (std::size_t i = 0; i < length; ++i)
                    framecheck::enter(check, pending[9 + i]);
                const bool poll = length == 4 && pending[9] == 0 && pending[10] == 0;
                if (poll) {
                    ++polls;
                    lastLinkState = static_cast<std::uint16_t>(pending[11] << 8 | pending[12]);
                }
                if (!input.spent()) {
                    scriptedAnswer(check);
                } else {
                    if (pollsNeeded < 0) {
                        int queued = 0;
                        for (const TxRequest* q = task->queueHead(); q != nullptr; q = q->next)
                            ++queued;
                        pollsNeeded = queued + 1 > 2 ? queued + 1 : 2;
                    }
                    if (poll)
                        ++pollsAfterSpent;
                    healthyAnswer(poll, check);
                }
                pending.clear();
                answered = true;
                moved = true;
            }
        }
        if (!moved) {
            auto* clock = pc::TestClock::current();
            clock->advanceToTick(clock->tick() + 1);
        }
    }
};

void broadcastToRun(std::uint16_t command, void* info)
{
    run->broadcast(command, info);
}

// A request that remembers whether the acknowledgement it was dropped on was
// the right one.
template <class Base>
struct Watched : Base {
    using Base::Base;
    std::uint16_t transmit(FrameChannel& channel) override
    {
        const std::uint16_t r = Base::transmit(channel);
        // transmit() returns only when endCommand() verified the block:
        // anything else leaves through the error path.
        FUZZ_CHECK(r == 0);
        FUZZ_CHECK(channel.received == channel.check);
        ++acknowledged;
        return r;
    }
    int acknowledged = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    pc::resetMachine();
    pc::setAbortOnRefusedPort(true);
    pc::TestClock clock(0, 0);
    Run r(input);
    run = &r;
    pc::attachLine(1, &r.line);
    pc::pokeBios(0x0000, 0x3F8);
    commBroadcast = broadcastToRun;

    const std::uint8_t setup = input.byte();
    psctlProfile = (setup & replyscript::setupPsctl) != 0;
    Watched<CodeRequest> code(replyscript::codeRequestCode, replyscript::codeRequestValue);
    Watched<ValueRequest> value(replyscript::valueRequestCode, replyscript::valueRequestValue);
    Watched<ExtValueRequest> ext(replyscript::extRequestCode, replyscript::extRequestValue);
    {
        SerialPort port(1, 9600, SerialPort::parityEven, SerialPort::noHandshake);
        auto task = std::make_unique<CommTask>(port);
        task->profile = psctlProfile ? CommTask::Profile::psctl : CommTask::Profile::rdsctl;
        if (setup & replyscript::setupCodeRequest)
            task->queueRequest(&code);
        if (setup & replyscript::setupValueRequest)
            task->queueRequest(&value);
        if (setup & replyscript::setupExtRequest)
            task->queueRequest(&ext);

        // The script, then the healthy coder until the poll that must find
        // the link recovered.
        r.task = task.get();
        long steps = 0;
        while (r.pollsNeeded < 0 || r.pollsAfterSpent < r.pollsNeeded) {
            task->resume(1);
            r.step();
            FUZZ_CHECK(++steps < 50'000'000);
        }
        FUZZ_CHECK(r.lastLinkState == 1);
        FUZZ_CHECK(!r.silent && task->coderAnswering());
        FUZZ_CHECK(task->queueHead() == nullptr);
        FUZZ_CHECK(r.states == r.polls);

        // Stop it as the programs do: the clock runs by itself meanwhile.
        clock.setStep(60'000'000);
        task.reset();
    }
    FUZZ_CHECK((setup & replyscript::setupCodeRequest) == 0 || code.acknowledged >= 1);
    FUZZ_CHECK((setup & replyscript::setupValueRequest) == 0 || value.acknowledged >= 1);
    FUZZ_CHECK((setup & replyscript::setupExtRequest) == 0 || ext.acknowledged >= 1);
    FUZZ_CHECK(code.queued == 0 && value.queued == 0 && ext.queued == 0);

    commBroadcast = nullptr;
    pc::attachLine(1, nullptr);
    run = nullptr;
    return 0;
}

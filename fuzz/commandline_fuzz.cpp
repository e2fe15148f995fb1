// The command channel's parser and vocabulary under the fuzzer. The input is
// lines: each one goes through parseCommandLine and, when it parses, through
// the command set (a set, or a get of the coder's reports); a line that
// starts with byte 0x01 is instead a report of the coder (an item code, then
// its payload) for the read-back model, so that gets format what a hostile
// coder could send. Requests are queued nowhere: nothing runs the link.
//
// Checked: the parser's promises (an upper-case key of letters and digits, a
// value that is the line's own text, one-line reasons), a refused set queues
// nothing, and every answer line is clean UTF-8 without a control character
// (a line break inside one would break the protocol), a get ending in OK or
// a single ERR line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "control/coderreadback.h"
#include "control/commandline.h"
#include "control/commandset.h"
#include "fuzz/fuzzinput.h"
#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "link/replyitems.h"
#include "link/txrequest.h"

namespace {

int queuedCount = 0;
void countQueued(TxRequest*)
{
    ++queuedCount;
}

void checkLine(const std::string& line)
{
    if (const std::string problem = textProblem(line); !problem.empty()) {
        std::fprintf(stderr, "answer line: %s: %s\n", problem.c_str(), line.c_str());
        FUZZ_CHECK(problem.empty());
    }
}

// One report of the coder, built from the fuzzer's bytes.
void report(CoderReadback& readback, std::string_view bytes)
{
    FuzzInput in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const std::uint8_t which = in.byte();
    const std::uint16_t code = in.word();
    CommNotice notice{code, nullptr};
    union {
        std::uint16_t word;
        char text[65];
        AfListReply af;
        RdsPsNameList names;
        GroupsPerPsReply groups;
        CoderStatusReply status;
    } payload;
    std::memset(&payload, 0, sizeof payload);
    const std::vector<std::uint8_t> rest = in.bytes(sizeof payload);
    if (!rest.empty())
        std::memcpy(&payload, rest.data(), rest.size());
    std::uint16_t command = cmCommReply;
    switch (which % 6) {
    case 0:  // an item as the reply reader hands it over
        if (code == item::afList)
            payload.af.count = static_cast<std::uint16_t>(payload.af.count % (AfListReply::capacity + 1));
        if (code == item::psOnAir || (code >= item::textA32 && code <= item::textB64))
            payload.text[64] = '\0';
        notice.data = item::flagRange.contains(code) || item::ptyRange.contains(code) ||
                              item::abFlagRange.contains(code) || item::decoderInfoRange.contains(code)
                          ? nullptr
                          : &payload;
        break;
    case 1:
        command = cmCommExtReply;
        notice.data = &payload;
        break;
    case 2:
        command = cmCommState;
        break;
    case 3:
        command = cmCommHealth;
        break;
    case 4:
        readback.hear(cmCommError, const_cast<char*>("No response"));
        return;
    default:
        command = cmCommExtReply;
        notice.code = subcode::psNames;
        payload.names.count = static_cast<std::uint16_t>(payload.names.count % 9);
        notice.data = &payload;
        break;
    }
    readback.hear(command, &notice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CoderReadback readbackModel;
    CoderReadback* readback = &readbackModel;
    CommandSet commandSet(nullptr, readback);
    CommandSet* commands = &commandSet;
    commands->queue = countQueued;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '\x01') {
            report(*readback, line.substr(1));
            continue;
        }

        CommandLine parsed;
        std::string error;
        const bool good = parseCommandLine(line, parsed, error);
        if (!good) {
            FUZZ_CHECK(!error.empty());
            checkLine(error);
            continue;
        }
        FUZZ_CHECK(error.empty());
        FUZZ_CHECK(line.size() <= maxCommandLine);
        for (char c : parsed.key)
            FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        FUZZ_CHECK(line.find(parsed.value) != std::string_view::npos);
        switch (parsed.kind) {
        case CommandLine::Kind::set: {
            FUZZ_CHECK(!parsed.key.empty());
            const int before = queuedCount;
            const SetStarted started = commands->set(parsed);
            checkLine(started.error);
            if (!started.error.empty()) {
                FUZZ_CHECK(started.carriers.empty());
                FUZZ_CHECK(queuedCount == before);
            } else {
                FUZZ_CHECK(static_cast<std::size_t>(queuedCount - before) == started.carriers.size());
            }
            break;
        }
        case CommandLine::Kind::get:
        case CommandLine::Kind::getAll: {
            const std::vector<std::string> answer = commands->get(parsed, 0);
            FUZZ_CHECK(!answer.empty());
            for (const std::string& l : answer)
                checkLine(l);
            if (answer.back() != "OK")
                FUZZ_CHECK(answer.size() == 1 && answer[0].rfind("ERR ", 0) == 0);
            break;
        }
        case CommandLine::Kind::auth:
            FUZZ_CHECK(!parsed.value.empty());
            break;
        }
    }
    return 0;
}

// What the headless log says of the link: up at the first completed cycle
// or when the coder answers again, down with the last error, the wait at
// start once, and nothing for the errors of single exchanges while it is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/commnotice.h"
#include "link/itemcodes.h"
#include "views/linkeventlog.h"

namespace {

struct Heard {
    std::uint16_t command;
    std::uint16_t code;        // cmCommState, cmCommHealth
    const char* error;         // cmCommError
};

struct Case {
    const char* name;
    std::vector<Heard> broadcasts;
    std::vector<std::string> lines;
};

const Heard cycleRestart{cmCommState, itemvalue::linkRestart, nullptr};
const Heard cycleOk{cmCommState, itemvalue::linkOk, nullptr};
const Heard noResponse{cmCommError, 0, "No response"};
const Heard checksum{cmCommError, 0, "Checksum error"};
const Heard silent{cmCommHealth, coderSilent, nullptr};
const Heard answers{cmCommHealth, coderAnswers, nullptr};

const Case cases[] = {
    {"up at the first completed cycle", {cycleRestart, cycleOk, cycleOk}, {"link up: the coder answers"}},
    {"a coder silent from the start: said once",
     {cycleRestart, noResponse, cycleRestart, noResponse, silent, noResponse},
     {"link: no answer from the coder yet (No response)"}},
    {"errors while up are not logged; down names the last",
     {cycleOk, checksum, cycleOk, noResponse, silent, noResponse, noResponse},
     {"link up: the coder answers", "link down: the coder stopped answering (No response)"}},
    {"back up", {cycleOk, noResponse, silent, answers, cycleOk},
     {"link up: the coder answers", "link down: the coder stopped answering (No response)",
      "link up: the coder answers"}},
    {"late start", {noResponse, cycleRestart, noResponse, answers, cycleOk},
     {"link: no answer from the coder yet (No response)", "link up: the coder answers"}},
};

TEST(LinkEventLog, LinesForEachSequence)
{
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        LinkEventLog log([&](const std::string& line) { lines.push_back(line); });
        for (const Heard& h : c.broadcasts) {
            CommNotice notice{h.code, nullptr};
            log.hear(h.command, h.command == cmCommError ? const_cast<char*>(h.error) : static_cast<void*>(&notice));
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

}  // namespace

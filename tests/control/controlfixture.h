// The command set and one speaker's executor over ControlLink: say() takes a
// line and runs the link until its answer is due.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/commandset.h"
#include "control/pendingcommands.h"
#include "tests/control/controllink.h"

class ControlFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(link.settle()); }
    void TearDown() override { EXPECT_TRUE(link.finish()); }

    // Every answer due now, appended to answers.
    void collect()
    {
        for (PendingCommands::Answer& a : client.due(link.now()))
            answers.push_back(std::move(a));
    }
    // The lines of the answer to line, once it is due.
    std::vector<std::string> say(const std::string& line)
    {
        const std::size_t before = answers.size();
        client.take(line, link.now());
        link.run([&] {
            collect();
            return answers.size() > before;
        });
        if (answers.size() <= before)
            return {"(no answer)"};
        return answers[before].lines;
    }
    std::string sayOne(const std::string& line)
    {
        const std::vector<std::string> lines = say(line);
        return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
    }

    ControlLink link;
    CommandSet commands{nullptr, &link.readback};
    PendingCommands client{commands};
    std::vector<PendingCommands::Answer> answers;
};
